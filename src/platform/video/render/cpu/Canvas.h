#pragma once

#include <SDL.h>
#include <pixman.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/video/render/cpu/SpanBlend.h"

namespace platform {

// The frame being composed, and the one way anything is put into it: pixman's
// compositing, held back per pixel where the mask screen says so. What passes of a draw
// at a pixel is its opacity times the mask screen's pass value there, so drawing under
// the mask is drawn * (1 - m) + before * m, with nothing read back. Internal to the cpu
// back end.
class Canvas {
public:
    Canvas();
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Composes into `pixels` (0xXXRRGGBB rows `pitch` bytes apart) from now on.
    void target(std::uint32_t* pixels, int width, int height, int pitch);
    std::uint32_t* pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }

    // `source` (x, y) on, w x h, with its top-left at (dx, dy), scaled by `opacity`.
    // With `coverage` (a8, read at the same place as the source) instead of an opacity,
    // each pixel is scaled by its coverage.
    void composite(pixman_op_t op, pixman_image_t* source, int x, int y, int dx, int dy, int w,
                   int h, int opacity, pixman_image_t* coverage = nullptr);
    // `picture` with its top-left at (dx, dy), blended over its rows' spans alone. Does
    // nothing and answers false where that path does not apply (an opacity, the mask
    // screen, another operator): composite() then draws it.
    bool blendSpans(pixman_op_t op, const SpanBlend::Picture& picture, int dx, int dy, int opacity);
    // A colour (0xRRGGBB) over a rectangle.
    void fill(pixman_op_t op, std::uint32_t rgb, int opacity, int dx, int dy, int w, int h);
    // Whether the mask screen holds back anything in the rectangle.
    bool isMasked(int dx, int dy, int w, int h) const;
    // The bounding box of everything drawn since forgetTouched(), clipped to the frame.
    const SDL_Rect& touched() const { return touched_; }
    void forgetTouched() { touched_ = SDL_Rect{0, 0, 0, 0}; }
    void touch(int dx, int dy, int w, int h);

private:
    pixman_image_t* solid(int opacity);
    // composite() where the mask screen holds nothing back, and where it may.
    void plain(pixman_op_t op, pixman_image_t* source, int x, int y, int dx, int dy, int w, int h,
               int opacity, pixman_image_t* coverage);
    void heldBack(pixman_op_t op, pixman_image_t* source, int x, int y, int dx, int dy, int w,
                  int h, int opacity, pixman_image_t* coverage);

    std::uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
    pixman_image_t* frame_ = nullptr;
    std::array<pixman_image_t*, 256> solids_{};  // an a8 opacity, made when first used
    std::vector<std::uint8_t> passes_;           // a masked draw's own pass values
    std::vector<std::uint32_t> held_;            // a masked addition's source, held back
    SDL_Rect touched_{0, 0, 0, 0};
};

}  // namespace platform
