/*
 * Keeps a set of loaded masks and one screen-sized byte buffer that they are copied onto. A PNG's
 * pixels are reduced to one value each and stored under a handle. Copying a mask clips it to the
 * screen, writes the inverted values and widens the dirty rectangle that tells the back end where
 * drawing may be held back. Changes to the buffer or its use are announced to the back end first,
 * so the buffer has to be created while the render context is open. Masks can be loaded before
 * that, and creating the buffer again leaves them loaded.
 */
#include "platform/video/render/MaskLayer.h"

#include <algorithm>

#include "platform/video/MaskScreen.h"
#include "platform/video/render/ImageStore.h"
#include "platform/video/render/RenderContext.h"

namespace platform {

namespace {

// Weighted brightness scaled by alpha, both rounded. Opaque pure red gives (76245 + 500) / 1000 =
// 76 and stays 76, while white at alpha 128 gives 128. A wholly transparent pixel counts as black
// whatever its colour.
std::uint8_t maskValue(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF,
                        b = argb & 0xFF;
    const std::uint32_t brightness = (r * 299 + g * 587 + b * 114 + 500) / 1000;
    return static_cast<std::uint8_t>((brightness * a + 127) / 255);
}

// Around a change: drawing so far was made under the old mask.
struct Changing {
    // Needs an open back end. Declared after the early returns, so calls that change nothing do
    // not disturb the back end.
    Changing() { RenderContext::instance().backend().maskChanging(); }
    ~Changing() { RenderContext::instance().backend().maskChanged(); }
};

}  // namespace

MaskLayer& MaskLayer::instance() {
    static MaskLayer layer;
    return layer;
}

int MaskLayer::create() {
    RenderContext& context = RenderContext::instance();
    if (!context.isOpen()) return -1;
    Changing changing;
    screenWidth_ = context.width();
    screenHeight_ = context.height();
    // Rounds up to a multiple of four, so a width of 801 gives 804 and 800 stays 800. Indexing a
    // row must therefore use stride_, not the width.
    stride_ = (screenWidth_ + 3) / 4 * 4;  // as pixman wants its rows
    // 255 lets everything pass, so a fresh screen holds nothing back.
    screen_.assign(static_cast<std::size_t>(stride_) * screenHeight_, 255);
    dirty_ = SDL_Rect{0, 0, 0, 0};
    enabled_ = true;
    return 0;
}

int MaskLayer::setEnabled(bool on) {
    if (screen_.empty()) return -1;
    if (on == enabled_) return 0;
    Changing changing;
    enabled_ = on;
    return 0;
}

int MaskLayer::loadMask(const std::string& path) {
    SDL_Surface* pixels = ImageStore::loadSurface(path);
    if (!pixels) return -1;
    Mask mask{pixels->w, pixels->h, {}};
    mask.values.reserve(static_cast<std::size_t>(mask.width) * mask.height);
    for (int y = 0; y < mask.height; ++y) {
        // Rows are stepped by pitch because a surface may pad them beyond its width.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch);
        for (int x = 0; x < mask.width; ++x) mask.values.push_back(maskValue(row[x]));
    }
    SDL_FreeSurface(pixels);
    masks_.push_back(std::move(mask));
    return firstHandle_ + static_cast<int>(masks_.size()) - 1;
}

const MaskLayer::Mask* MaskLayer::find(int handle) const {
    // Checked before the subtraction, as a negative result would turn into a huge index.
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
    if (!mask || screen_.empty()) return -1;
    if (transfer != MaskSkipWhite && transfer != MaskSkipBlack && transfer != MaskCopyAll)
        return -1;
    // In 64 bits: a mask placed near the int limits must not wrap onto the screen.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + mask->width, screenWidth_);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{y} + mask->height, screenHeight_);
    // A mask wholly off the screen is a success that changes nothing.
    if (left >= right || top >= bottom) return 0;
    const SDL_Rect area{static_cast<int>(left), static_cast<int>(top),
                        static_cast<int>(right - left), static_cast<int>(bottom - top)};

    Changing changing;
    for (int row = area.y; row < area.y + area.h; ++row) {
        // Back to the mask's own coordinates: with x = -10, screen column 0 reads mask column 10.
        const std::int64_t maskRow = std::int64_t{row} - y;
        for (int column = area.x; column < area.x + area.w; ++column) {
            const std::uint8_t value = mask->values[static_cast<std::size_t>(
                maskRow * mask->width + (std::int64_t{column} - x))];
            if ((transfer == MaskSkipWhite && value == 255) ||
                (transfer == MaskSkipBlack && value == 0))
                continue;
            // Stored inverted: a white mask pixel, 255, becomes 0 and blocks drawing there.
            screen_[static_cast<std::size_t>(row) * stride_ + column] =
                static_cast<std::uint8_t>(255 - value);
        }
    }
    // Grows by the whole clipped area, even where the transfer skipped pixels, so it may be too
    // large but never too small.
    if (SDL_RectEmpty(&dirty_))
        dirty_ = area;
    else
        SDL_UnionRect(&dirty_, &area, &dirty_);
    return 0;
}

void MaskLayer::release() {
    if (RenderContext::instance().isOpen()) RenderContext::instance().backend().maskChanging();
    // Moves past every handle given out: after three masks from 0, the next is 3 and the old ones
    // stay unknown.
    firstHandle_ += static_cast<int>(masks_.size());
    masks_.clear();
    screen_.clear();
    screenWidth_ = screenHeight_ = stride_ = 0;
    dirty_ = SDL_Rect{0, 0, 0, 0};
    enabled_ = false;
}

}  // namespace platform
