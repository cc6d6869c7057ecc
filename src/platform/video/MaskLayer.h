#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The mask screen behind MaskScreen. Internal to src/platform.
//
// Only the bounding rectangle of all mask copies (the dirty rect) can hide
// anything. While the mask is in use, the window's pixels under that rectangle
// are read into a snapshot the size of the rectangle, the mask becoming its
// opacity; drawing then goes on straight to the window, and when the mask is set
// aside again the snapshot is laid back over the drawing once:
// shown = drawn * (1 - m) + before * m. Window suspends the mask around clear,
// present and read-back so each of those sees settled pixels.
class MaskLayer {
public:
    static MaskLayer& instance();

    int create();
    int setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    int loadMask(const std::string& path);
    int maskSize(int handle, int* width, int* height) const;
    int drawMask(int x, int y, int handle, int transfer);

    // Settles drawing done under the mask into the back buffer.
    void suspend();
    // Starts masking again if the mask is in use.
    void resume();
    void release();

private:
    struct Mask {
        int width;
        int height;
        std::vector<std::uint8_t> values;
    };
    const Mask* find(int handle) const;
    bool takeSnapshot();
    bool reserveSnapshot(int width, int height);

    std::vector<Mask> masks_;
    int firstHandle_ = 0;
    std::vector<std::uint8_t> screen_;  // empty until create()
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    SDL_Rect dirty_{0, 0, 0, 0};
    bool enabled_ = false;

    // The window pixels under the dirty rect (alpha = mask value), as last read.
    SDL_Texture* snapshot_ = nullptr;
    int snapshotCapacityWidth_ = 0;
    int snapshotCapacityHeight_ = 0;
    SDL_Rect snapshotArea_{0, 0, 0, 0};  // in window pixels
    std::vector<std::uint32_t> snapshotPixels_;
    bool snapshotTaken_ = false;
};

}  // namespace platform
