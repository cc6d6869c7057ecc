/*
 * Chooses the memory each frame is drawn into and brings the result to the window. begin() fetches
 * SDL's window surface and aims the target at its pixels, or at own_ when the size or format does
 * not suit. show() and readWindow() both go through compose(), which has work to do only when the
 * frame lies in own_. begin() must come first, since compose() uses the surface and target it
 * stored.
 */
#include "platform/video/render/cpu/WindowFrame.h"

#include <pixman.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// Both formats keep red, green and blue in the same bits of a 32-bit pixel, so frames can be
// copied without conversion.
bool isXrgb(const SDL_Surface* surface) {
    return surface && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                       surface->format->format == SDL_PIXELFORMAT_ARGB8888);
}

void fillRows(SDL_Surface& surface, int x, int y, int w, int h) {
    // A bar that does not exist comes in with a zero or negative size and is skipped here.
    if (w <= 0 || h <= 0) return;
    for (int row = y; row < y + h; ++row)
        std::memset(static_cast<std::uint8_t*>(surface.pixels) + row * surface.pitch + x * 4, 0,
                    static_cast<std::size_t>(w) * 4);
}
}  // namespace

WindowFrame::WindowFrame(SDL_Window* window, int width, int height, bool fitToWindow)
    : window_(window), width_(width), height_(height), fitToWindow_(fitToWindow) {
    // SDL keeps this address, so the object must stay where it is until the destructor removes the
    // watch with the same pair of arguments.
    SDL_AddEventWatch(onEvent, this);
}

WindowFrame::~WindowFrame() { SDL_DelEventWatch(onEvent, this); }

int WindowFrame::onEvent(void* frame, SDL_Event* event) {
    auto* self = static_cast<WindowFrame*>(frame);
    if (event->type == SDL_WINDOWEVENT && event->window.windowID == SDL_GetWindowID(self->window_))
        ++self->changes_;
    return 0;
}

WindowFrame::Target WindowFrame::begin() {
    const std::uint32_t* before = target_.pixels;
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ && surface_->w == width_ && surface_->h == height_ && isXrgb(surface_)) {
        own_ = {};
        target_ = {static_cast<std::uint32_t*>(surface_->pixels), surface_->pitch, false};
    } else {
        own_.resize(static_cast<std::size_t>(width_) * height_);
        target_ = {own_.data(), width_ * 4, false};
    }
    // The address alone proves nothing, since a new surface may land where the old one was. A
    // window event between two calls, say changes_ going from 3 to 4, therefore also counts as new
    // pixels.
    target_.kept = target_.pixels == before && changes_ == changesAtTarget_;
    changesAtTarget_ = changes_;
    return target_;
}

WindowFrame::Placed WindowFrame::placement(int windowWidth, int windowHeight) const {
    if (!fitToWindow_) return {0, 0, width_, height_};
    // The largest picture of the same shape that the window holds, centred.
    if (static_cast<std::int64_t>(windowWidth) * height_ <=
        static_cast<std::int64_t>(windowHeight) * width_) {
        const int h = static_cast<int>(static_cast<std::int64_t>(windowWidth) * height_ / width_);
        return {0, (windowHeight - h) / 2, windowWidth, h};
    }
    const int w = static_cast<int>(static_cast<std::int64_t>(windowHeight) * width_ / height_);
    return {(windowWidth - w) / 2, 0, w, windowHeight};
}

bool WindowFrame::compose() {
    if (!surface_) return false;
    // The frame was drawn straight into the window's pixels, so nothing is left to copy.
    if (target_.pixels == surface_->pixels) return true;
    if (!isXrgb(surface_)) {
        // An unusual display: SDL converts.
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(own_.data(), width_, height_, 32,
                                                                width_ * 4, SDL_PIXELFORMAT_RGB888);
        if (!frame) return false;
        SDL_FillRect(surface_, nullptr, 0);
        const Placed placed = placement(surface_->w, surface_->h);
        SDL_Rect target{placed.x, placed.y, placed.w, placed.h};
        SDL_BlitScaled(frame, nullptr, surface_, &target);
        SDL_FreeSurface(frame);
        return true;
    }
    const Placed placed = placement(surface_->w, surface_->h);
    // Without fitting, the picture keeps its own size and may be larger than the window; what
    // sticks out is cut off.
    const int w = std::min(placed.w, surface_->w - placed.x);
    const int h = std::min(placed.h, surface_->h - placed.y);
    // The bars, then the picture.
    fillRows(*surface_, 0, 0, surface_->w, placed.y);
    fillRows(*surface_, 0, placed.y + h, surface_->w, surface_->h - placed.y - h);
    fillRows(*surface_, 0, placed.y, placed.x, h);
    fillRows(*surface_, placed.x + w, placed.y, surface_->w - placed.x - w, h);
    if (w <= 0 || h <= 0) return true;
    auto* into =
        static_cast<std::uint8_t*>(surface_->pixels) + placed.y * surface_->pitch + placed.x * 4;
    // Rows are copied one at a time because the surface's pitch may be wider than the picture's
    // rows.
    if (placed.w == width_ && placed.h == height_) {
        const auto* from = reinterpret_cast<const std::uint8_t*>(own_.data());
        for (int row = 0; row < h; ++row)
            std::memcpy(into + row * surface_->pitch, from + row * width_ * 4,
                        static_cast<std::size_t>(w) * 4);
        return true;
    }
    // Bilinear either way: at half size it is the mean of each 2 x 2, and a flat colour
    // stays exactly itself (libyuv's filters darken it by a step or two).
    pixman_image_t* picture =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, width_, height_, own_.data(), width_ * 4);
    pixman_image_t* window = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, w, h, reinterpret_cast<std::uint32_t*>(into), surface_->pitch);
    pixman_transform_t scale;
    // pixman's transform leads from window pixels back to picture pixels, hence picture size over
    // window size: 640 / 1440, about 0.44, when enlarging.
    pixman_transform_init_scale(&scale,
                                pixman_double_to_fixed(static_cast<double>(width_) / placed.w),
                                pixman_double_to_fixed(static_cast<double>(height_) / placed.h));
    pixman_image_set_transform(picture, &scale);
    // Filtering at the border reaches past the picture; repeating the edge pixel keeps the border
    // from fading.
    pixman_image_set_repeat(picture, PIXMAN_REPEAT_PAD);
    pixman_image_set_filter(picture, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, picture, nullptr, window, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_unref(window);
    pixman_image_unref(picture);
    return true;
}

void WindowFrame::show() {
    if (compose()) SDL_UpdateWindowSurface(window_);
}

bool WindowFrame::readWindow(std::vector<std::uint32_t>& argb, int* width, int* height) {
    if (!compose()) return false;
    *width = surface_->w;
    *height = surface_->h;
    argb.resize(static_cast<std::size_t>(surface_->w) * surface_->h);
    if (SDL_ConvertPixels(surface_->w, surface_->h, surface_->format->format, surface_->pixels,
                          surface_->pitch, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                          surface_->w * 4) != 0)
        return false;
    // The alpha byte carries no meaning in the window, and the bars are filled with zeros, alpha
    // included, so every pixel is made opaque.
    for (std::uint32_t& pixel : argb) pixel |= 0xFF000000u;
    return true;
}

}  // namespace platform
