#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform {

// The mask screen on the gpu back end. While the mask holds anything back, the window's
// pixels under its dirty rect are read into a snapshot the size of the rectangle, the
// mask becoming its opacity; drawing then goes on straight to the window, and when the
// mask changes or is set aside the snapshot is laid back over the drawing once:
// shown = drawn * (1 - m) + before * m. The back end suspends it around clear, present
// and read-back so each of those sees settled pixels. Internal to the gpu back end.
class MaskSnapshot {
public:
    // Where the picture lies in the window, in window pixels.
    struct Placement {
        float x, y;  // top-left corner
        float scaleX, scaleY;
        int width, height;  // the picture's own size
    };

    ~MaskSnapshot();
    // Lays the snapshot back, settling drawing done under the mask.
    void suspend(SDL_Renderer* renderer, const Placement& placed);
    // Takes a snapshot if the mask holds anything back.
    void resume(SDL_Renderer* renderer, const Placement& placed);
    void release();

private:
    bool take(SDL_Renderer* renderer, const Placement& placed);
    bool reserve(SDL_Renderer* renderer, int width, int height);

    SDL_Texture* texture_ = nullptr;
    int capacityWidth_ = 0;
    int capacityHeight_ = 0;
    SDL_Rect area_{0, 0, 0, 0};  // in window pixels
    std::vector<std::uint32_t> pixels_;
    bool taken_ = false;
};

}  // namespace platform
