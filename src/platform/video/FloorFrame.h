#pragma once

#include <cstdint>
#include <vector>

struct SDL_Texture;

namespace platform {

// A bare SDL frame on the game's own window and renderer, for benchmarks: clear,
// copy one full-screen picture, present. Nothing of the drawing layer takes part,
// so it is the least any frame showing that picture can cost here.
class FloorFrame {
public:
    // picture: screen-mode sized 0xAARRGGBB; empty for a frame that only clears.
    explicit FloorFrame(const std::vector<std::uint32_t>& picture);
    ~FloorFrame();
    FloorFrame(const FloorFrame&) = delete;
    FloorFrame& operator=(const FloorFrame&) = delete;

    bool isReady() const { return ready_; }
    void draw();
    // Reads one pixel back, which waits until all drawing so far is done.
    static std::uint32_t finish();

private:
    SDL_Texture* texture_ = nullptr;
    bool ready_ = false;
};

}  // namespace platform
