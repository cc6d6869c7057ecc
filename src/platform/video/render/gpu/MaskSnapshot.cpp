/*
 * Applies the mask after the fact: resume() reads back the window pixels under the mask and stores
 * them with the mask's inverse as alpha, and suspend() blends them over whatever was drawn since.
 * taken_ says whether a snapshot is waiting, which makes repeated calls of either harmless. Both
 * need the same placement, because area_ is kept in window pixels while the copy is drawn in
 * picture coordinates.
 */
#include "platform/video/render/gpu/MaskSnapshot.h"

#include <algorithm>
#include <cmath>

#include "platform/video/render/MaskLayer.h"

namespace platform {

MaskSnapshot::~MaskSnapshot() { release(); }

namespace {
// The first window pixel whose centre lies at or after picture coordinate `at`.
int firstPixelFrom(float origin, float scale, int at) {
    // Pixel p has its centre at p + 0.5, hence the half. With origin 10 and scale 1.5, coordinates
    // 1 and 2 give pixels 11 and 13, so column 1 covers pixels 11 and 12 and neighbouring areas
    // meet without gap or overlap.
    return static_cast<int>(std::ceil(origin + static_cast<float>(at) * scale - 0.5f));
}
// The picture coordinate under the centre of window pixel `pixel`, kept on the picture.
int pictureCoordinate(float origin, float scale, int pixel, int size) {
    const auto at =
        static_cast<int>(std::floor((static_cast<float>(pixel) + 0.5f - origin) / scale));
    // Rounding at the picture's edge could otherwise index the mask outside it.
    return std::clamp(at, 0, size - 1);
}
}  // namespace

bool MaskSnapshot::take(SDL_Renderer* renderer, const Placement& placed) {
    const MaskLayer& mask = MaskLayer::instance();
    const int width = placed.width;
    const int height = placed.height;
    auto inWindow = [&placed](const SDL_Rect& area) {
        const int left = firstPixelFrom(placed.x, placed.scaleX, area.x);
        const int top = firstPixelFrom(placed.y, placed.scaleY, area.y);
        return SDL_Rect{left, top, firstPixelFrom(placed.x, placed.scaleX, area.x + area.w) - left,
                        firstPixelFrom(placed.y, placed.scaleY, area.y + area.h) - top};
    };
    const SDL_Rect picture = inWindow(SDL_Rect{0, 0, width, height});
    const SDL_Rect wanted = inWindow(mask.dirty());
    SDL_Rect area;
    // With nothing of the dirty area on the picture, taken_ stays false and suspend() has nothing
    // to lay back.
    if (!SDL_IntersectRect(&wanted, &picture, &area) || !reserve(renderer, area.w, area.h))
        return false;
    pixels_.resize(static_cast<std::size_t>(area.w) * area.h);
    if (SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels_.data(),
                             area.w * 4) != 0)
        return false;
    for (int row = 0; row < area.h; ++row) {
        const int y = pictureCoordinate(placed.y, placed.scaleY, area.y + row, height);
        for (int column = 0; column < area.w; ++column) {
            const int x = pictureCoordinate(placed.x, placed.scaleX, area.x + column, width);
            std::uint32_t& pixel = pixels_[static_cast<std::size_t>(row) * area.w + column];
            // Where the mask passes 255 the old pixel gets alpha 0 and the new drawing shows
            // fully; where it passes 64, alpha 191 keeps about three quarters of the old pixel.
            const std::uint32_t held =
                255u - mask.passes()[static_cast<std::size_t>(y) * mask.stride() + x];
            pixel = (pixel & 0xFFFFFFu) | held << 24;
        }
    }
    const SDL_Rect start{0, 0, area.w, area.h};
    if (SDL_UpdateTexture(texture_, &start, pixels_.data(), area.w * 4) != 0) return false;
    area_ = area;
    return true;
}

bool MaskSnapshot::reserve(SDL_Renderer* renderer, int width, int height) {
    if (texture_ && width <= capacityWidth_ && height <= capacityHeight_) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    // Neither side ever shrinks here: a 40 x 60 request after 100 x 20 makes 100 x 60, so
    // alternating shapes stop recreating the texture.
    capacityWidth_ = std::max(width, capacityWidth_);
    capacityHeight_ = std::max(height, capacityHeight_);
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 capacityWidth_, capacityHeight_);
    if (!texture_) {
        // Zeroed so that the capacity never describes a texture that does not exist.
        capacityWidth_ = capacityHeight_ = 0;
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    return true;
}

void MaskSnapshot::suspend(SDL_Renderer* renderer, const Placement& placed) {
    if (!taken_) return;
    taken_ = false;
    // Back on exactly the window pixels it was read from.
    const SDL_FRect target{(static_cast<float>(area_.x) - placed.x) / placed.scaleX,
                           (static_cast<float>(area_.y) - placed.y) / placed.scaleY,
                           static_cast<float>(area_.w) / placed.scaleX,
                           static_cast<float>(area_.h) / placed.scaleY};
    // The texture may be larger than the area, so only the part filled by take() is copied.
    const SDL_Rect source{0, 0, area_.w, area_.h};
    SDL_SetTextureAlphaMod(texture_, 255);
    SDL_SetTextureColorMod(texture_, 255, 255, 255);
    SDL_RenderCopyF(renderer, texture_, &source, &target);
}

void MaskSnapshot::resume(SDL_Renderer* renderer, const Placement& placed) {
    // A second snapshot would read pixels already drawn under the mask and treat them as the ones
    // from before.
    if (taken_ || !MaskLayer::instance().isActive()) return;
    taken_ = take(renderer, placed);
}

void MaskSnapshot::release() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    capacityWidth_ = capacityHeight_ = 0;
    pixels_.clear();
    taken_ = false;
}

}  // namespace platform
