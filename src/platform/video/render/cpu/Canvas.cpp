/*
 * Puts draws into the frame through pixman, or through SpanBlend for unmasked pictures at full
 * opacity, and keeps a bounding box of what they touched. A draw is split against the mask
 * screen's dirty rectangle: the parts around it go straight to the frame, the part inside first
 * gets an a8 mask of its own. target() must come before drawing, since without a frame image the
 * draws return at once.
 */
#include "platform/video/render/cpu/Canvas.h"

#include <algorithm>

#include "platform/video/render/MaskLayer.h"

namespace platform {

Canvas::Canvas() = default;

// The frame image only wraps the caller's pixels, so dropping it frees no pixel memory. Slots of
// solids_ stay null for opacities that were not used.
Canvas::~Canvas() {
    if (frame_) pixman_image_unref(frame_);
    for (pixman_image_t* image : solids_)
        if (image) pixman_image_unref(image);
}

void Canvas::target(std::uint32_t* pixels, int width, int height, int pitch) {
    // The same buffer keeps its pixman image; a new address, size or pitch needs a new one, as the
    // image holds all of them.
    if (pixels == pixels_ && width == width_ && height == height_ && pitch == pitch_) return;
    if (frame_) pixman_image_unref(frame_);
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    pitch_ = pitch;
    // Composed as if it had alpha, which nothing reads: pixman adds onto such a frame
    // in its fast paths, onto one without through its general one, many times slower.
    frame_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels, pitch);
}

pixman_image_t* Canvas::solid(int opacity) {
    // A reference to the slot, so the assignment below fills the cache. The array has 256 slots:
    // the opacity must lie in 0 to 255.
    pixman_image_t*& image = solids_[static_cast<std::size_t>(opacity)];
    if (!image) {
        // pixman colours have 16 bits a channel, and 257 spreads a byte over that range: 255 * 257
        // = 65535.
        const auto value = static_cast<std::uint16_t>(opacity * 257);
        const pixman_color_t color{value, value, value, value};
        image = pixman_image_create_solid_fill(&color);
    }
    return image;
}

void Canvas::touch(int dx, int dy, int w, int h) {
    const SDL_Rect frame{0, 0, width_, height_};
    const SDL_Rect drawn{dx, dy, w, h};
    SDL_Rect on;
    // Only the part on the frame is joined to the box: a draw at x = -10, 30 wide, adds columns 0
    // to 19. One wholly outside changes nothing.
    if (!SDL_IntersectRect(&drawn, &frame, &on)) return;
    if (SDL_RectEmpty(&touched_))
        touched_ = on;
    else
        SDL_UnionRect(&touched_, &on, &touched_);
}

bool Canvas::isMasked(int dx, int dy, int w, int h) const {
    const MaskLayer& mask = MaskLayer::instance();
    if (!mask.isActive()) return false;
    const SDL_Rect area{dx, dy, w, h};
    // True says that the dirty rectangle is met, not that some pixel in it is really held back.
    return SDL_HasIntersection(&area, &mask.dirty()) == SDL_TRUE;
}

void Canvas::composite(pixman_op_t op, pixman_image_t* source, int x, int y, int dx, int dy, int w,
                       int h, int opacity, pixman_image_t* coverage) {
    if (!frame_ || w <= 0 || h <= 0 || opacity <= 0) return;
    touch(dx, dy, w, h);
    // With the test above this keeps the opacity in 1 to 255, the range solid() can index.
    opacity = std::min(opacity, 255);
    const MaskLayer& layer = MaskLayer::instance();
    const SDL_Rect area{dx, dy, w, h};
    SDL_Rect held;
    if (!layer.isActive() || !SDL_IntersectRect(&area, &layer.dirty(), &held)) {
        plain(op, source, x, y, dx, dy, w, h, opacity, coverage);
        return;
    }
    // The mask screen holds nothing back outside what was drawn on it: around that part,
    // the draw goes plain.
    const SDL_Rect around[] = {
        {dx, dy, w, held.y - dy},
        {dx, held.y + held.h, w, dy + h - (held.y + held.h)},
        {dx, held.y, held.x - dx, held.h},
        {held.x + held.w, held.y, dx + w - (held.x + held.w), held.h},
    };
    // These parts and `held` cover each pixel once, as blending one twice would show. For a 100 x
    // 100 draw at (0, 0) with (20, 30, 40, 10) held, they are rows 0 to 29, rows 40 to 99, and
    // beside it 20 and 40 columns of 10 rows.
    for (const SDL_Rect& part : around)
        if (part.w > 0 && part.h > 0)
            plain(op, source, x + part.x - dx, y + part.y - dy, part.x, part.y, part.w, part.h,
                  opacity, coverage);
    heldBack(op, source, x + held.x - dx, y + held.y - dy, held.x, held.y, held.w, held.h, opacity,
             coverage);
}

void Canvas::plain(pixman_op_t op, pixman_image_t* source, int x, int y, int dx, int dy, int w,
                   int h, int opacity, pixman_image_t* coverage) {
    // Coverage takes the mask's place, so an opacity passed along with it is not applied here.
    pixman_image_t* mask = coverage ? coverage : opacity < 255 ? solid(opacity) : nullptr;
    pixman_image_composite32(op, source, mask, frame_, x, y, x, y, dx, dy, w, h);
}

void Canvas::heldBack(pixman_op_t op, pixman_image_t* source, int x, int y, int dx, int dy, int w,
                      int h, int opacity, pixman_image_t* coverage) {
    // Only the part on the frame can be drawn; its pass values, the mask screen's times
    // the opacity or the coverage.
    const int left = std::max(dx, 0);
    const int top = std::max(dy, 0);
    const int right = std::min(dx + w, width_);
    const int bottom = std::min(dy + h, height_);
    if (left >= right || top >= bottom) return;
    const int across = right - left;
    // pixman wants rows of whole 32-bit words: 5 columns take 8 bytes.
    const int stride = (across + 3) / 4 * 4;
    // Not cleared between draws: the loop below writes each column the mask image spans.
    passes_.resize(static_cast<std::size_t>(stride) * (bottom - top));
    const MaskLayer& layer = MaskLayer::instance();
    const auto* coverageBits =
        coverage ? reinterpret_cast<const std::uint8_t*>(pixman_image_get_data(coverage)) : nullptr;
    const int coverageStride = coverage ? pixman_image_get_stride(coverage) : 0;
    for (int row = top; row < bottom; ++row) {
        // The mask screen is indexed by frame position, the coverage by the source's, moved on by
        // what was clipped off at the left and top.
        const std::uint8_t* screen =
            layer.passes() + static_cast<std::size_t>(row) * layer.stride();
        std::uint8_t* out = passes_.data() + static_cast<std::size_t>(row - top) * stride;
        const std::uint8_t* covered =
            coverageBits
                ? coverageBits + static_cast<std::ptrdiff_t>(y + row - dy) * coverageStride +
                      (x + left - dx)
                : nullptr;
        for (int column = 0; column < across; ++column) {
            const unsigned scale = covered ? covered[column] : static_cast<unsigned>(opacity);
            // Rounded to the nearest: 200 at opacity 128 gives (25600 + 127) / 255 = 100, and 255
            // with 255 stays 255.
            out[column] = static_cast<std::uint8_t>((screen[left + column] * scale + 127) / 255);
        }
    }
    pixman_image_t* mask = pixman_image_create_bits(
        PIXMAN_a8, across, bottom - top, reinterpret_cast<std::uint32_t*>(passes_.data()), stride);
    if (op == PIXMAN_OP_ADD) {
        // pixman adds through a mask only on its slow general path: the source is held
        // back into a scratch picture first, which is then added plain.
        held_.assign(static_cast<std::size_t>(across) * (bottom - top), 0u);
        pixman_image_t* held = pixman_image_create_bits(PIXMAN_a8r8g8b8, across, bottom - top,
                                                        held_.data(), across * 4);
        // Over zeroed pixels this leaves the source times the mask, so the addition after it needs
        // no mask.
        pixman_image_composite32(PIXMAN_OP_OVER, source, mask, held, x + left - dx, y + top - dy, 0,
                                 0, 0, 0, across, bottom - top);
        pixman_image_composite32(PIXMAN_OP_ADD, held, nullptr, frame_, 0, 0, 0, 0, left, top,
                                 across, bottom - top);
        pixman_image_unref(held);
    } else {
        pixman_image_composite32(op, source, mask, frame_, x + left - dx, y + top - dy, 0, 0, left,
                                 top, across, bottom - top);
    }
    pixman_image_unref(mask);
}

bool Canvas::blendSpans(pixman_op_t op, const SpanBlend::Picture& picture, int dx, int dy,
                        int opacity) {
    // Tested before anything is touched, so that after a false answer composite() starts from an
    // unchanged frame and box.
    if (!frame_ || opacity < 255 || (op != PIXMAN_OP_OVER && op != PIXMAN_OP_ADD) ||
        picture.width <= 0 || picture.height <= 0 ||
        isMasked(dx, dy, picture.width, picture.height))
        return false;
    touch(dx, dy, picture.width, picture.height);
    SpanBlend::blend(op == PIXMAN_OP_ADD ? SpanBlend::Op::Add : SpanBlend::Op::Over, picture, dx,
                     dy, {pixels_, pitch_ / 4, width_, height_});
    return true;
}

void Canvas::fill(pixman_op_t op, std::uint32_t rgb, int opacity, int dx, int dy, int w, int h) {
    if (!frame_ || w <= 0 || h <= 0 || opacity <= 0) return;
    auto channel = [](std::uint32_t value) { return static_cast<std::uint16_t>(value * 257); };
    const pixman_color_t color{channel((rgb >> 16) & 0xFF), channel((rgb >> 8) & 0xFF),
                               channel(rgb & 0xFF), 0xFFFF};
    // The direct fill goes past composite(), so it has to record the touched area itself. Where
    // the mask screen may hold something back, the copy must go through composite() instead.
    if (op == PIXMAN_OP_SRC && !isMasked(dx, dy, w, h)) {
        touch(dx, dy, w, h);
        // The box's right and bottom edges are exclusive.
        const pixman_box32_t box{dx, dy, dx + w, dy + h};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, frame_, &color, 1, &box);
        return;
    }
    pixman_image_t* source = pixman_image_create_solid_fill(&color);
    // An opaque colour over the frame is the colour itself, as a copy would give.
    composite(op == PIXMAN_OP_SRC ? PIXMAN_OP_OVER : op, source, 0, 0, dx, dy, w, h, opacity);
    pixman_image_unref(source);
}

}  // namespace platform
