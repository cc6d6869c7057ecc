#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The mask screen behind MaskScreen: one byte per pixel of the picture, kept as how much
// of any drawing passes there (255 - the mask's value). Only the bounding rectangle of
// all mask copies (the dirty rect) can hold anything back; the back end drawing applies
// it. Internal to src/platform.
class MaskLayer {
public:
    static MaskLayer& instance();

    int create();
    int setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    int loadMask(const std::string& path);
    int maskSize(int handle, int* width, int* height) const;
    int drawMask(int x, int y, int handle, int transfer);
    void release();

    // Whether drawing is held back anywhere now: in use, with something copied onto it.
    bool isActive() const { return enabled_ && !SDL_RectEmpty(&dirty_); }
    const SDL_Rect& dirty() const { return dirty_; }
    // How much drawing passes at each pixel, row by row, stride() bytes apart.
    const std::uint8_t* passes() const { return screen_.data(); }
    int stride() const { return stride_; }

private:
    struct Mask {
        int width;
        int height;
        std::vector<std::uint8_t> values;
    };
    const Mask* find(int handle) const;

    std::vector<Mask> masks_;
    int firstHandle_ = 0;
    std::vector<std::uint8_t> screen_;  // empty until create()
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int stride_ = 0;
    SDL_Rect dirty_{0, 0, 0, 0};
    bool enabled_ = false;
};

}  // namespace platform
