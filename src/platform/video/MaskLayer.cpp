#include "platform/video/MaskLayer.h"

#include <cstdio>

#include "platform/video/ImageStore.h"
#include "platform/video/MaskScreen.h"
#include "platform/video/RenderContext.h"

namespace platform {

namespace {

// Mask alpha into the snapshot's alpha, leaving its colours alone.
SDL_BlendMode alphaReplacing() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD);
}

std::uint8_t maskValue(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF,
                        b = argb & 0xFF;
    const std::uint32_t brightness = (r * 299 + g * 587 + b * 114 + 500) / 1000;
    return static_cast<std::uint8_t>((brightness * a + 127) / 255);
}

}  // namespace

MaskLayer& MaskLayer::instance() {
    static MaskLayer layer;
    return layer;
}

int MaskLayer::create() {
    RenderContext& context = RenderContext::instance();
    if (!context.isOpen()) return -1;
    suspend();
    if (maskTexture_) SDL_DestroyTexture(maskTexture_);
    if (snapshot_) SDL_DestroyTexture(snapshot_);
    screenWidth_ = context.width();
    screen_.assign(static_cast<std::size_t>(context.width()) * context.height(), 0);
    dirty_ = SDL_Rect{0, 0, 0, 0};
    maskTexture_ =
        SDL_CreateTexture(context.renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          context.width(), context.height());
    snapshot_ = SDL_CreateTexture(context.renderer(), SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_TARGET, context.width(), context.height());
    if (!maskTexture_ || !snapshot_ ||
        SDL_SetTextureBlendMode(maskTexture_, alphaReplacing()) != 0) {
        std::fprintf(stderr, "The mask screen needs a renderer with custom blending: %s\n",
                     SDL_GetError());
        release();
        return -1;
    }
    SDL_SetTextureScaleMode(maskTexture_, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(snapshot_, SDL_ScaleModeNearest);
    upload(SDL_Rect{0, 0, context.width(), context.height()});
    enabled_ = true;
    return 0;
}

int MaskLayer::setEnabled(bool on) {
    if (!maskTexture_) return -1;
    if (on == enabled_) return 0;
    if (!on) suspend();
    enabled_ = on;
    if (on) resume();
    return 0;
}

int MaskLayer::loadMask(const std::string& path) {
    SDL_Surface* pixels = ImageStore::loadSurface(path);
    if (!pixels) return -1;
    Mask mask{pixels->w, pixels->h, {}};
    mask.values.reserve(static_cast<std::size_t>(mask.width) * mask.height);
    for (int y = 0; y < mask.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch);
        for (int x = 0; x < mask.width; ++x) mask.values.push_back(maskValue(row[x]));
    }
    SDL_FreeSurface(pixels);
    masks_.push_back(std::move(mask));
    return firstHandle_ + static_cast<int>(masks_.size()) - 1;
}

const MaskLayer::Mask* MaskLayer::find(int handle) const {
    if (handle < firstHandle_) return nullptr;
    const auto index = static_cast<std::size_t>(handle - firstHandle_);
    return index < masks_.size() ? &masks_[index] : nullptr;
}

int MaskLayer::maskSize(int handle, int* width, int* height) const {
    const Mask* mask = find(handle);
    if (!mask) return -1;
    if (width) *width = mask->width;
    if (height) *height = mask->height;
    return 0;
}

int MaskLayer::drawMask(int x, int y, int handle, int transfer) {
    const Mask* mask = find(handle);
    if (!mask || !maskTexture_) return -1;
    if (transfer != MaskSkipWhite && transfer != MaskSkipBlack && transfer != MaskCopyAll)
        return -1;
    const SDL_Rect placed{x, y, mask->width, mask->height};
    const SDL_Rect screen{0, 0, screenWidth_, static_cast<int>(screen_.size()) / screenWidth_};
    SDL_Rect area;
    if (!SDL_IntersectRect(&placed, &screen, &area)) return 0;

    // Drawing so far was made under the old mask; settle it before changing.
    suspend();
    for (int row = area.y; row < area.y + area.h; ++row) {
        for (int column = area.x; column < area.x + area.w; ++column) {
            const std::uint8_t value =
                mask->values[static_cast<std::size_t>(row - y) * mask->width + (column - x)];
            if ((transfer == MaskSkipWhite && value == 255) ||
                (transfer == MaskSkipBlack && value == 0))
                continue;
            screen_[static_cast<std::size_t>(row) * screenWidth_ + column] = value;
        }
    }
    upload(area);
    if (SDL_RectEmpty(&dirty_))
        dirty_ = area;
    else
        SDL_UnionRect(&dirty_, &area, &dirty_);
    resume();
    return 0;
}

void MaskLayer::upload(const SDL_Rect& area) {
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(area.w) * area.h);
    for (int row = 0; row < area.h; ++row)
        for (int column = 0; column < area.w; ++column)
            argb[static_cast<std::size_t>(row) * area.w + column] =
                std::uint32_t{screen_[static_cast<std::size_t>(area.y + row) * screenWidth_ +
                                      area.x + column]}
                << 24;
    SDL_UpdateTexture(maskTexture_, &area, argb.data(), area.w * 4);
}

void MaskLayer::suspend() {
    if (!snapshotTaken_) return;
    snapshotTaken_ = false;
    RenderContext& context = RenderContext::instance();
    SDL_Renderer* renderer = context.renderer();
    SDL_SetRenderTarget(renderer, snapshot_);
    SDL_RenderCopy(renderer, maskTexture_, &dirty_, &dirty_);
    SDL_SetRenderTarget(renderer, context.backBuffer());
    SDL_SetTextureBlendMode(snapshot_, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer, snapshot_, &dirty_, &dirty_);
}

void MaskLayer::resume() {
    if (!enabled_ || snapshotTaken_ || SDL_RectEmpty(&dirty_)) return;
    RenderContext& context = RenderContext::instance();
    SDL_Renderer* renderer = context.renderer();
    SDL_SetRenderTarget(renderer, snapshot_);
    SDL_SetTextureBlendMode(context.backBuffer(), SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(context.backBuffer(), 255);
    SDL_SetTextureColorMod(context.backBuffer(), 255, 255, 255);
    SDL_RenderCopy(renderer, context.backBuffer(), &dirty_, &dirty_);
    SDL_SetRenderTarget(renderer, context.backBuffer());
    snapshotTaken_ = true;
}

void MaskLayer::release() {
    if (maskTexture_) SDL_DestroyTexture(maskTexture_);
    if (snapshot_) SDL_DestroyTexture(snapshot_);
    maskTexture_ = nullptr;
    snapshot_ = nullptr;
    firstHandle_ += static_cast<int>(masks_.size());
    masks_.clear();
    screen_.clear();
    dirty_ = SDL_Rect{0, 0, 0, 0};
    enabled_ = false;
    snapshotTaken_ = false;
}

}  // namespace platform
