/*
 * Keeps a screen of 8-bit mask values and applies it to drawing through a texture of saved window
 * pixels. loadMask() turns a picture into values, drawMask() copies them onto screen_ and grows
 * dirty_, resume() saves the window under dirty_ and suspend() lays it back. snapshotTaken_ pairs
 * the last two, so a second suspend() in a row does nothing. create(), drawMask() and switching
 * off call suspend() before they change the mask, because pixels drawn so far belong to the old
 * one.
 */
#include "platform/video/MaskLayer.h"

#include <algorithm>
#include <cmath>

#include "platform/video/ImageStore.h"
#include "platform/video/MaskScreen.h"
#include "platform/video/RenderContext.h"

namespace platform {

namespace {

// The weights sum to 1000, and the added 500 and 127 round to nearest instead of down. Opaque
// white gives 255, opaque pure red 76, and white at alpha 128 gives 128.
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
    // Settled first, as the lines below discard the mask that earlier drawing was made under.
    // Loaded masks and their handles stay valid.
    suspend();
    screenWidth_ = context.width();
    screenHeight_ = context.height();
    screen_.assign(static_cast<std::size_t>(screenWidth_) * screenHeight_, 0);
    dirty_ = SDL_Rect{0, 0, 0, 0};
    enabled_ = true;
    return 0;
}

int MaskLayer::setEnabled(bool on) {
    if (screen_.empty()) return -1;
    if (on == enabled_) return 0;
    // The order matters both ways: drawing is settled before the mask goes out of use, and
    // enabled_ must already be true when resume() checks it.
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
    if (!mask || screen_.empty()) return -1;
    if (transfer != MaskSkipWhite && transfer != MaskSkipBlack && transfer != MaskCopyAll)
        return -1;
    // In 64 bits: a mask placed near the int limits must not wrap onto the screen.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + mask->width, screenWidth_);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{y} + mask->height, screenHeight_);
    // Wholly off screen counts as success and changes nothing. With x = -10 and a 50-wide mask,
    // left is 0 and right 40, so screen column 0 reads mask column 10.
    if (left >= right || top >= bottom) return 0;
    const SDL_Rect area{static_cast<int>(left), static_cast<int>(top),
                        static_cast<int>(right - left), static_cast<int>(bottom - top)};

    // Drawing so far was made under the old mask; settle it before changing.
    suspend();
    for (int row = area.y; row < area.y + area.h; ++row) {
        const std::int64_t maskRow = std::int64_t{row} - y;
        for (int column = area.x; column < area.x + area.w; ++column) {
            const std::uint8_t value = mask->values[static_cast<std::size_t>(
                maskRow * mask->width + (std::int64_t{column} - x))];
            // A skipped pixel keeps the value from earlier copies, so several masks can build up
            // on the screen. The dirty rect below still takes in the whole area.
            if ((transfer == MaskSkipWhite && value == 255) ||
                (transfer == MaskSkipBlack && value == 0))
                continue;
            screen_[static_cast<std::size_t>(row) * screenWidth_ + column] = value;
        }
    }
    if (SDL_RectEmpty(&dirty_))
        dirty_ = area;
    else
        SDL_UnionRect(&dirty_, &area, &dirty_);
    resume();
    return 0;
}

namespace {
// The first window pixel whose centre lies at or after picture coordinate `at`.
int firstPixelFrom(float origin, float scale, int at) {
    // At scale 1.5 and origin 0, coordinate 1 gives ceil(1.5 - 0.5) = 1, as pixel 1 has its centre
    // at 1.5. Areas that share an edge get the same pixel for it, so they neither overlap nor
    // leave a gap.
    return static_cast<int>(std::ceil(origin + static_cast<float>(at) * scale - 0.5f));
}
// The picture coordinate under the centre of window pixel `pixel`, kept on the picture.
int pictureCoordinate(float origin, float scale, int pixel, int size) {
    // The reverse at the same scale: pixels 0, 1 and 2 have centres 0.5, 1.5 and 2.5 and give 0, 1
    // and 1. The clamp matters because the result indexes screen_.
    const auto at =
        static_cast<int>(std::floor((static_cast<float>(pixel) + 0.5f - origin) / scale));
    return std::clamp(at, 0, size - 1);
}
}  // namespace

// Reads the window under dirty_, puts the mask values in as alpha and uploads the result.
// snapshotArea_ changes only once the steps before it have worked; a false return leaves
// snapshotTaken_ unset, so suspend() lays nothing back.
bool MaskLayer::takeSnapshot() {
    RenderContext& context = RenderContext::instance();
    SDL_Renderer* renderer = context.renderer();
    const RenderContext::Placement placed = context.placement();
    auto inWindow = [&placed](const SDL_Rect& area) {
        const int left = firstPixelFrom(placed.x, placed.scaleX, area.x);
        const int top = firstPixelFrom(placed.y, placed.scaleY, area.y);
        return SDL_Rect{left, top, firstPixelFrom(placed.x, placed.scaleX, area.x + area.w) - left,
                        firstPixelFrom(placed.y, placed.scaleY, area.y + area.h) - top};
    };
    const SDL_Rect picture = inWindow(SDL_Rect{0, 0, screenWidth_, screenHeight_});
    const SDL_Rect wanted = inWindow(dirty_);
    SDL_Rect area;
    if (!SDL_IntersectRect(&wanted, &picture, &area) || !reserveSnapshot(area.w, area.h))
        return false;
    snapshotPixels_.resize(static_cast<std::size_t>(area.w) * area.h);
    if (SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, snapshotPixels_.data(),
                             area.w * 4) != 0)
        return false;
    for (int row = 0; row < area.h; ++row) {
        const int y = pictureCoordinate(placed.y, placed.scaleY, area.y + row, screenHeight_);
        for (int column = 0; column < area.w; ++column) {
            const int x = pictureCoordinate(placed.x, placed.scaleX, area.x + column, screenWidth_);
            std::uint32_t& pixel = snapshotPixels_[static_cast<std::size_t>(row) * area.w + column];
            // The colour read is kept and its alpha replaced: mask 255 makes the saved pixel cover
            // later drawing, 0 makes it invisible.
            pixel = (pixel & 0xFFFFFFu) |
                    std::uint32_t{screen_[static_cast<std::size_t>(y) * screenWidth_ + x]} << 24;
        }
    }
    const SDL_Rect start{0, 0, area.w, area.h};
    if (SDL_UpdateTexture(snapshot_, &start, snapshotPixels_.data(), area.w * 4) != 0) return false;
    snapshotArea_ = area;
    return true;
}

// Capacity grows in each direction separately: with 300 x 100 held, a 200 x 150 request makes a
// 300 x 150 texture. The old contents are lost, which does no harm because resume() gets here only
// when no snapshot is pending.
bool MaskLayer::reserveSnapshot(int width, int height) {
    if (snapshot_ && width <= snapshotCapacityWidth_ && height <= snapshotCapacityHeight_)
        return true;
    if (snapshot_) SDL_DestroyTexture(snapshot_);
    snapshotCapacityWidth_ = std::max(width, snapshotCapacityWidth_);
    snapshotCapacityHeight_ = std::max(height, snapshotCapacityHeight_);
    snapshot_ = SDL_CreateTexture(RenderContext::instance().renderer(), SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, snapshotCapacityWidth_,
                                  snapshotCapacityHeight_);
    if (!snapshot_) {
        snapshotCapacityWidth_ = snapshotCapacityHeight_ = 0;
        return false;
    }
    SDL_SetTextureScaleMode(snapshot_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(snapshot_, SDL_BLENDMODE_BLEND);
    return true;
}

void MaskLayer::suspend() {
    if (!snapshotTaken_) return;
    snapshotTaken_ = false;
    RenderContext& context = RenderContext::instance();
    // Needed to turn window pixels back into picture coordinates: with the picture placed at 100
    // and scaled by 2, window x 120 becomes 10.
    const RenderContext::Placement placed = context.placement();
    const SDL_Rect& area = snapshotArea_;
    // Back on exactly the window pixels it was read from.
    const SDL_FRect target{(static_cast<float>(area.x) - placed.x) / placed.scaleX,
                           (static_cast<float>(area.y) - placed.y) / placed.scaleY,
                           static_cast<float>(area.w) / placed.scaleX,
                           static_cast<float>(area.h) / placed.scaleY};
    const SDL_Rect source{0, 0, area.w, area.h};
    SDL_SetTextureAlphaMod(snapshot_, 255);
    SDL_SetTextureColorMod(snapshot_, 255, 255, 255);
    SDL_RenderCopyF(context.renderer(), snapshot_, &source, &target);
}

void MaskLayer::resume() {
    // Reading again while a snapshot is pending would replace the pixels saved before drawing
    // began with ones already drawn over.
    if (!enabled_ || snapshotTaken_ || SDL_RectEmpty(&dirty_)) return;
    snapshotTaken_ = takeSnapshot();
}

// Drops a pending snapshot without laying it back. The empty screen_ makes setEnabled() and
// drawMask() return -1 until create() runs again, and firstHandle_ moves on before masks_ is
// cleared, so old mask handles stay unknown.
void MaskLayer::release() {
    if (snapshot_) SDL_DestroyTexture(snapshot_);
    snapshot_ = nullptr;
    snapshotCapacityWidth_ = snapshotCapacityHeight_ = 0;
    snapshotPixels_.clear();
    firstHandle_ += static_cast<int>(masks_.size());
    masks_.clear();
    screen_.clear();
    screenWidth_ = screenHeight_ = 0;
    dirty_ = SDL_Rect{0, 0, 0, 0};
    enabled_ = false;
    snapshotTaken_ = false;
}

}  // namespace platform
