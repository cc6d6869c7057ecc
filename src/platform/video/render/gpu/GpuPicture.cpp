/*
 * Builds SDL textures from a picture's pixels on first request and keeps them current. texture()
 * picks a variant and calls make() when it is absent; make() fills it through upload(), which
 * update() also uses to refresh a changed rectangle in the variants that exist. Movies instead
 * upload a frame only when its sequence number changes. Both paths convert through the shared
 * buffer converted_.
 */
#include "platform/video/render/gpu/GpuPicture.h"

#include <cstdio>

#include "platform/system/Diagnostics.h"
#include "platform/video/render/Premultiplied.h"

namespace platform {

GpuPicture::GpuPicture(SDL_Renderer* renderer, ImageStore::Picture& picture)
    : renderer_(renderer), picture_(picture) {}

// Must run while the renderer exists, since SDL destroys a renderer's textures along with it.
GpuPicture::~GpuPicture() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (opaque_) SDL_DestroyTexture(opaque_);
}

SDL_Texture* GpuPicture::make(bool opaque) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                          picture_.movie ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                          picture_.width(), picture_.height());
    if (!texture) {
        Diagnostics::say("cannot make a texture: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    if (picture_.pixels)
        upload(texture, SDL_Rect{0, 0, picture_.width(), picture_.height()}, opaque);
    return texture;
}

void GpuPicture::upload(SDL_Texture* texture, const SDL_Rect& area, bool opaque) {
    const SDL_Surface& pixels = *picture_.pixels;
    converted_.resize(static_cast<std::size_t>(area.w) * area.h);
    // Surface rows lie pitch bytes apart: area (3, 2) at pitch 64 starts 2 * 64 + 3 * 4 = 140
    // bytes in. The converted rows are packed without padding.
    const auto* from =
        static_cast<const std::uint8_t*>(pixels.pixels) + area.y * pixels.pitch + area.x * 4;
    auto* to = reinterpret_cast<std::uint8_t*>(converted_.data());
    if (opaque) {
        for (int y = 0; y < area.h; ++y)
            for (int x = 0; x < area.w; ++x)
                converted_[static_cast<std::size_t>(y) * area.w + x] =
                    reinterpret_cast<const std::uint32_t*>(from + y * pixels.pitch)[x] |
                    0xFF000000u;
    } else {
        premultiplyRows(from, pixels.pitch, to, area.w * 4, area.w, area.h);
    }
    if (SDL_UpdateTexture(texture, &area, converted_.data(), area.w * 4) != 0)
        Diagnostics::say("cannot update a texture: %s", SDL_GetError());
}

void GpuPicture::update(const SDL_Rect& area) {
    if (texture_) upload(texture_, area, false);
    if (opaque_) upload(opaque_, area, true);
}

SDL_Texture* GpuPicture::texture(bool transparent) {
    if (picture_.movie) {
        if (!texture_ && !(texture_ = make(false))) return nullptr;
        const MovieFrame& frame = picture_.movie->current();
        // movieFrame_ starts at -1, so a frame numbered 0 still counts as new.
        if (frame.sequence != movieFrame_) {
            converted_.resize(static_cast<std::size_t>(frame.width) * frame.height);
            frame.toArgb(converted_.data(), frame.width * 4);
            SDL_UpdateTexture(texture_, nullptr, converted_.data(), frame.width * 4);
            movieFrame_ = frame.sequence;
        }
        return texture_;
    }
    // A reference to the member, so a new texture is kept; after a failed make() it stays null and
    // the next request tries again.
    SDL_Texture*& texture = transparent ? texture_ : opaque_;
    if (!texture) texture = make(!transparent);
    return texture;
}

}  // namespace platform
