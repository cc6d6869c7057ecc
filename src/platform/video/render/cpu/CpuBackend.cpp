/*
 * Draws pictures, turned sprites, rectangles, text and movies into the window frame's own pixels,
 * and tries not to rewrite pixels that already hold the right value. clear() only notes that a
 * clear is owed; the draws call settle() before they put anything down, and it clears, restores or
 * drops what is owed. A frame gets a base when it starts from black or from one picture covering
 * it. If the pixels are kept and the next frame has the same base, it repaints just the box
 * recorded as drawn over it.
 */
#include "platform/video/render/cpu/CpuBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/video/render/cpu/CpuPicture.h"

namespace platform {

namespace {

// BlendNone gives OVER too: drawing over with an opaque source equals a copy, and fillRect() picks
// the copying operator itself.
pixman_op_t operatorFor(const DrawState& state) {
    return state.blendMode == BlendAdd ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
}

// Without blending the parameter is ignored. Otherwise it is cut to 0 to 255, so 300 draws as 255
// and -5 draws nothing.
int opacityFor(const DrawState& state) {
    return state.blendMode == BlendNone ? 255 : std::clamp(state.blendParam, 0, 255);
}

}  // namespace

// The frame was made on the window, so it goes first.
CpuBackend::~CpuBackend() {
    frame_.reset();
    if (window_) SDL_DestroyWindow(window_);
}

bool CpuBackend::open(const WindowRequest& request) {
    width_ = request.width;
    height_ = request.height;
    // The window's pixels in shared memory with the X server, not an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const Uint32 flags = request.flags | (request.headless ? SDL_WINDOW_HIDDEN : 0);
    window_ = SDL_CreateWindow(request.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               request.windowWidth, request.windowHeight, flags);
    // On failure there is no frame_, so clear() and the draws must not be called after a false
    // answer.
    if (!window_) return false;
    frame_ = std::make_unique<WindowFrame>(window_, width_, height_, request.fitToWindow);
    // The canvas has no target until clear() has run; this lets the first frame be drawn on at
    // once.
    clear();
    return true;
}

CpuPicture& CpuBackend::prepared(ImageStore::Picture& picture) {
    if (!picture.prepared) picture.prepared = std::make_unique<CpuPicture>(picture);
    // The cast holds only while whatever sits in `prepared` was made by this back end.
    return static_cast<CpuPicture&>(*picture.prepared);
}

void CpuBackend::prepare(const ImageStore::Image& image) {
    // A page is premultiplied whole once; what is placed in it later is premultiplied as
    // it comes (ImageStore::place).
    // Whether a picture looks the same turned stays asked on its first turned draw: asked
    // here for every picture it cost start-up some 40 ms, against a quarter of a
    // millisecond for each kind of bullet the first time it is fired.
    if (image.picture->pixels) prepared(*image.picture).premultiplied();
}

void CpuBackend::clear() {
    const WindowFrame::Target target = frame_->begin();
    canvas_.target(target.pixels, width_, height_, target.pitch);
    // The finished frame's base and touched box are moved aside before the resets below, since
    // staleFor() compares the new frame with them.
    lastBased_ = based_;
    last_ = base_;
    lastTouched_ = canvas_.touched();
    kept_ = target.kept;
    based_ = false;
    canvas_.forgetTouched();
    clearOwed_ = true;
    clearedTop_ = clearedBottom_ = 0;
}

void CpuBackend::clearRows(int top, int bottom) {
    if (bottom <= top) return;
    canvas_.touch(0, top, width_, bottom - top);
    // The mask screen holds nothing back from a clear.
    auto* bytes = reinterpret_cast<std::uint8_t*>(canvas_.pixels());
    const auto rowBytes = static_cast<std::size_t>(width_) * 4;
    // Rows without padding between them are one block and go in a single call; otherwise each row
    // is cleared alone and its padding left as it is.
    if (canvas_.pitch() == width_ * 4)
        std::memset(bytes + static_cast<std::ptrdiff_t>(top) * canvas_.pitch(), 0,
                    rowBytes * static_cast<std::size_t>(bottom - top));
    else
        for (int row = top; row < bottom; ++row)
            std::memset(bytes + static_cast<std::ptrdiff_t>(row) * canvas_.pitch(), 0, rowBytes);
}

SDL_Rect CpuBackend::staleFor(const Base& base) const {
    // The old pixels are of use only if the buffer kept them and the last frame lay on the same
    // base. Failing any of these, the whole frame is stale.
    if (!kept_ || !lastBased_ || !(last_ == base)) return SDL_Rect{0, 0, width_, height_};
    // What was drawn over it last time, and what this frame drew before it.
    SDL_Rect stale = lastTouched_;
    // The answer is one bounding box, so it may take in pixels that need nothing: (10, 10, 20, 20)
    // last time and (50, 10, 10, 10) now give (10, 10, 50, 20).
    const SDL_Rect& already = canvas_.touched();
    if (SDL_RectEmpty(&stale))
        stale = already;
    else if (!SDL_RectEmpty(&already))
        SDL_UnionRect(&stale, &already, &stale);
    return stale;
}

// From here on the touched box counts only what lies over the base. staleFor() reads that box, so
// it has to be asked first.
void CpuBackend::becomeBase(const Base& base) {
    clearOwed_ = false;
    based_ = true;
    base_ = base;
    canvas_.forgetTouched();
}

// `touched` is the area about to be drawn, null when the whole frame must be ready; `covers` says
// that the draw replaces each pixel in it. A draw covering the frame replaces the clear, unless
// the mask screen would let old pixels show through. Otherwise only stale pixels are blacked, or,
// with the whole frame stale, just the rows the draw needs.
void CpuBackend::settle(const SDL_Rect* touched, bool covers) {
    if (!clearOwed_) return;
    if (touched && covers && touched->x <= 0 && touched->y <= 0 &&
        touched->x + touched->w >= width_ && touched->y + touched->h >= height_ &&
        !canvas_.isMasked(0, 0, width_, height_)) {
        // No base is set here. drawImage() sets its own afterwards; after a covering fill or movie
        // the frame has none, and the next one counts as wholly stale.
        clearOwed_ = false;
        return;
    }
    // Black again where the last frame drew over black, if that is all that differs.
    const SDL_Rect stale = staleFor(Base{});
    // Smaller than the frame means that the rest is still black from last time. A whole-frame
    // answer goes on to the clearing by rows below.
    if (stale.w < width_ || stale.h < height_) {
        // A stale box of (10, 20, 30, 5) clears 120 bytes from byte 40 on in rows 20 to 24; an
        // empty one clears nothing.
        for (int row = stale.y; row < stale.y + stale.h; ++row)
            std::memset(reinterpret_cast<std::uint8_t*>(canvas_.pixels()) +
                            static_cast<std::ptrdiff_t>(row) * canvas_.pitch() + stale.x * 4,
                        0, static_cast<std::size_t>(stale.w) * 4);
        // becomeBase() forgets the touched box, so what was in it is saved here and put back
        // after.
        const SDL_Rect drawn = canvas_.touched();
        becomeBase(Base{});
        canvas_.forgetTouched();
        if (!SDL_RectEmpty(&drawn)) canvas_.touch(drawn.x, drawn.y, drawn.w, drawn.h);
        return;
    }
    int top = 0;
    int bottom = height_;
    if (touched) {
        top = std::clamp(touched->y, 0, height_);
        // The lower limit is `top`, so an area above or below the frame gives an empty range, not
        // a reversed one.
        bottom = std::clamp(touched->y + touched->h, top, height_);
    }
    if (clearedTop_ >= clearedBottom_) {
        clearRows(top, bottom);
        clearedTop_ = top;
        clearedBottom_ = bottom;
    } else {
        // Only rows outside the cleared range are cleared, as those inside may already be drawn
        // on. The range stays in one piece: with 100 to 200 cleared, a draw on rows 300 to 319
        // clears 200 to 319, the gap included.
        clearRows(std::min(top, clearedTop_), clearedTop_);
        clearRows(clearedBottom_, std::max(bottom, clearedBottom_));
        clearedTop_ = std::min(top, clearedTop_);
        clearedBottom_ = std::max(bottom, clearedBottom_);
    }
    if (clearedTop_ == 0 && clearedBottom_ == height_) {
        // Whatever was drawn in the cleared rows so far lies over black.
        const SDL_Rect drawn = canvas_.touched();
        becomeBase(Base{});
        if (!SDL_RectEmpty(&drawn)) canvas_.touch(drawn.x, drawn.y, drawn.w, drawn.h);
    }
}

void CpuBackend::present(bool visible) {
    settle();
    // Done for frames that are not shown too; `visible` decides only about the showing.
    sprites_.endFrame();
    if (visible) frame_->show();
}

bool CpuBackend::readPixels(std::vector<std::uint32_t>& argb) {
    settle();
    argb.resize(static_cast<std::size_t>(width_) * height_);
    for (int row = 0; row < height_; ++row) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(
            reinterpret_cast<const std::uint8_t*>(canvas_.pixels()) +
            static_cast<std::ptrdiff_t>(row) * canvas_.pitch());
        std::uint32_t* to = argb.data() + static_cast<std::ptrdiff_t>(row) * width_;
        // The frame's top byte means nothing (a clear leaves it 0), so the copy is made opaque
        // here.
        for (int column = 0; column < width_; ++column) to[column] = from[column] | 0xFF000000u;
    }
    return true;
}

bool CpuBackend::readWindowPixels(std::vector<std::uint32_t>& argb, int* width, int* height) {
    settle();
    return frame_->readWindow(argb, width, height);
}

std::uint32_t CpuBackend::finish() {
    // While the clear is owed, the pixel read next could still be the last frame's.
    settle();
    return canvas_.pixels()[0] | 0xFF000000u;
}

// Converts the movie's frame straight into the canvas's pixels, without pixman. That fits only a
// full-strength copy with no mask over it. False comes before anything is written, and drawImage()
// then goes its usual way.
bool CpuBackend::drawMovieDirectly(CpuPicture& movie, int x, int y, const DrawState& state) {
    bool changed = false;
    const MovieFrame& frame = movie.movieFrame(&changed);
    const bool copies =
        state.blendMode == BlendNone || (state.blendMode == BlendAlpha && opacityFor(state) == 255);
    // toArgb() gets an address and a pitch but no bounds to clip to, so the movie has to lie
    // wholly on the frame.
    if (!copies || x < 0 || y < 0 || x + frame.width > width_ || y + frame.height > height_ ||
        canvas_.isMasked(x, y, frame.width, frame.height))
        return false;
    const SDL_Rect area{x, y, frame.width, frame.height};
    settle(&area, true);
    // While discarding, the clear is still settled and the answer stays true; just the conversion
    // is left out.
    if (!discarding_)
        frame.toArgb(
            reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(canvas_.pixels()) +
                                             static_cast<std::ptrdiff_t>(y) * canvas_.pitch()) +
                x,
            canvas_.pitch());
    return true;
}

int CpuBackend::drawImage(const ImageStore::Image& image, int x, int y, bool transparent,
                          const DrawState& state) {
    CpuPicture& pixels = prepared(*image.picture);
    if (image.picture->movie && drawMovieDirectly(pixels, x, y, state)) return 0;
    // An opaque picture drawn in full is copied: its colours alone, the alpha unread.
    const bool copies =
        (!transparent || image.opaque) && opacityFor(state) == 255 && state.blendMode != BlendAdd;
    const SDL_Rect area{x, y, image.source.w, image.source.h};
    // Worked out before settle(), which takes clearOwed_ down for a covering draw. A picture
    // covering the frame after the clear is settled is drawn like any other.
    const bool covers = copies && clearOwed_ && x <= 0 && y <= 0 && x + image.source.w >= width_ &&
                        y + image.source.h >= height_ && !canvas_.isMasked(0, 0, width_, height_);
    settle(&area, copies);
    pixman_image_t* source = pixels.image(transparent && !copies);
    if (!source) return -1;
    if (!covers) {
        canvas_.composite(operatorFor(state), source, image.source.x, image.source.y, x, y,
                          image.source.w, image.source.h, opacityFor(state));
        return 0;
    }
    // Covering the frame: only what differs from it now is copied.
    const Base base{image.picture.get(), -1, image.source, x, y};
    const SDL_Rect stale = staleFor(base);
    // The stale box is in frame positions: with the picture at x = -8, stale column 100 comes from
    // column 108 of its source. If the box is empty, composite() returns at once and the picture
    // costs nothing.
    canvas_.composite(PIXMAN_OP_SRC, source, image.source.x + stale.x - x,
                      image.source.y + stale.y - y, stale.x, stale.y, stale.w, stale.h, 255);
    becomeBase(base);
    return 0;
}

int CpuBackend::drawTurned(const ImageStore::Image& image, const Turn& turn, bool transparent,
                           const DrawState& state) {
    // Nothing would show, so the owed clear is left for a later draw or present().
    if (transparent && image.visible.w == 0) return 0;
    // No area is given, so the whole frame is made ready before the turned picture is blended in.
    settle();
    CpuPicture& pixels = prepared(*image.picture);
    const bool bilinear = state.filter == FilterBilinear;
    if (image.picture->movie) {
        drawExactly(image, turn, transparent, state);
        return 0;
    }
    if (turn.scale == 1.0 && !turn.mirror && !bilinear &&
        sprites_.angleFor(image, turn.angle) == 0) {
        // Upright at its own size, unfiltered: the picture itself, at the pixel whose
        // centre its left edge reaches.
        const int left =
            static_cast<int>(std::ceil(turn.x - static_cast<float>(image.source.w) / 2.0f - 0.5f));
        // At y = 100 a height of 32 puts the edge at 84 and gives ceil(83.5) = 84; a height of 33
        // puts it at 83.5, just on the centre of pixel 83, and gives 83.
        const int top =
            static_cast<int>(std::ceil(turn.y - static_cast<float>(image.source.h) / 2.0f - 0.5f));
        // `visible` counts from the source's own corner, so the same offset is added both to the
        // place read and to the place drawn.
        const SDL_Rect part =
            transparent ? image.visible : SDL_Rect{0, 0, image.source.w, image.source.h};
        if (discarding_) return 0;
        const SDL_Rect area{image.source.x + part.x, image.source.y + part.y, part.w, part.h};
        // The spans are tried first for a transparent picture. Where blendSpans() declines, as
        // under the mask screen or at a lower opacity, composite() draws the same part.
        if (!transparent || !canvas_.blendSpans(operatorFor(state), pixels.spans(area),
                                                left + part.x, top + part.y, opacityFor(state)))
            canvas_.composite(operatorFor(state), pixels.image(transparent), area.x, area.y,
                              left + part.x, top + part.y, part.w, part.h, opacityFor(state));
        return 0;
    }
    TurnedSprites::Sprite sprite;
    if (!sprites_.find(image, pixels, turn, bilinear, transparent, &sprite)) {
        drawExactly(image, turn, transparent, state);
        return 0;
    }
    // A sprite can be found and still have no image; then nothing is drawn.
    if (sprite.image && !discarding_ &&
        !canvas_.blendSpans(operatorFor(state), sprite.rows, sprite.x, sprite.y, opacityFor(state)))
        canvas_.composite(operatorFor(state), sprite.image, 0, 0, sprite.x, sprite.y, sprite.width,
                          sprite.height, opacityFor(state));
    return 0;
}

void CpuBackend::drawExactly(const ImageStore::Image& image, const Turn& turn, bool transparent,
                             const DrawState& state) {
    if (discarding_) return;
    if (state.filter == FilterBilinear) {
        // Filtered, the quad's own edge must bound the picture, which pixman's
        // transform does not know of: sampled as TurnedSprites samples, just not kept.
        const float x = std::floor(turn.x);
        // The centre is split into a whole pixel and a fraction for the sampler. Rounding down
        // keeps the fraction in 0 to 1 for negative positions too: -2.25 becomes -3 and 0.75.
        const float y = std::floor(turn.y);
        TurnedSampler::Sprite sprite = TurnedSampler::sample(
            prepared(*image.picture).samplerSource(image.source, transparent),
            {turn.scale, turn.angle, turn.mirror, true, turn.x - x, turn.y - y});
        if (sprite.width == 0) return;
        // The image wraps the sprite's own pixels without a copy, so it must be released before
        // `sprite` goes out of scope.
        pixman_image_t* pixels = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, sprite.width, sprite.height, sprite.pixels.data(), sprite.width * 4);
        canvas_.composite(operatorFor(state), pixels, 0, 0, static_cast<int>(x) + sprite.left,
                          static_cast<int>(y) + sprite.top, sprite.width, sprite.height,
                          opacityFor(state));
        pixman_image_unref(pixels);
        return;
    }
    // Unfiltered, every pixel pixman's transform takes from the picture is one the quad
    // covers.
    pixman_image_t* whole = prepared(*image.picture).image(transparent);
    if (!whole) return;
    // The picture's own pixels, so that filtering sees transparency around them.
    const int stride = pixman_image_get_stride(whole);
    // A second image on the same memory, starting at the source's corner: rows are stepped in
    // bytes, columns in pixels. The transform and filter set below stay on this view and leave the
    // shared picture as it was.
    pixman_image_t* view =
        pixman_image_create_bits(pixman_image_get_format(whole), image.source.w, image.source.h,
                                 reinterpret_cast<std::uint32_t*>(
                                     reinterpret_cast<std::uint8_t*>(pixman_image_get_data(whole)) +
                                     static_cast<std::ptrdiff_t>(image.source.y) * stride) +
                                     image.source.x,
                                 stride);
    // From the frame's pixels to the picture's: turned back, scaled back.
    const double c = std::cos(turn.angle) / turn.scale;
    const double s = std::sin(turn.angle) / turn.scale;
    const double halfWidth = image.source.w / 2.0;
    const double halfHeight = image.source.h / 2.0;
    // The last column makes the turn's centre land on the picture's centre. Unturned at scale 2, a
    // 32 wide picture centred on x = 100 has c = 0.5 and an offset of 16 - 50 = -34, so frame
    // columns 68 to 132 map to 0 to 32.
    double m[2][3] = {{c, s, halfWidth - (c * turn.x + s * turn.y)},
                      {-s, c, halfHeight - (-s * turn.x + c * turn.y)}};
    // Mirrored, u becomes the width less u: both factors change sign, and the offset of -34 above
    // becomes 32 + 34 = 66, which maps 68 to 32 and 132 to 0.
    if (turn.mirror)
        for (int i = 0; i < 3; ++i) m[0][i] = (i == 2 ? 2 * halfWidth : 0.0) - m[0][i];
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    // Just the upper two rows are set; the third stays the identity's, so there is no perspective.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            transform.matrix[row][column] = pixman_double_to_fixed(m[row][column]);
    pixman_image_set_transform(view, &transform);
    pixman_image_set_filter(view, PIXMAN_FILTER_NEAREST, nullptr, 0);
    // Half the turned picture's extent on the frame: 32 x 16 at a quarter turn reaches 8 across
    // and 16 down. The box gets a pixel more on each side, and what maps outside the view there
    // reads as transparent.
    const double reachX = std::abs(halfWidth * turn.scale * std::cos(turn.angle)) +
                          std::abs(halfHeight * turn.scale * std::sin(turn.angle));
    const double reachY = std::abs(halfWidth * turn.scale * std::sin(turn.angle)) +
                          std::abs(halfHeight * turn.scale * std::cos(turn.angle));
    const int left = static_cast<int>(std::floor(turn.x - reachX)) - 1;
    const int top = static_cast<int>(std::floor(turn.y - reachY)) - 1;
    const int right = static_cast<int>(std::ceil(turn.x + reachX)) + 1;
    const int bottom = static_cast<int>(std::ceil(turn.y + reachY)) + 1;
    // Source and target positions are the same because the transform itself takes frame positions.
    // Canvas moves both by the same amount when it splits a draw, so the parts still fit together.
    canvas_.composite(operatorFor(state), view, left, top, left, top, right - left, bottom - top,
                      opacityFor(state));
    pixman_image_unref(view);
}

int CpuBackend::fillRect(const SDL_Rect& rect, Color color, const DrawState& state) {
    // An unblended fill replaces what is under it, so one covering the frame can stand in for the
    // clear.
    settle(&rect, state.blendMode == BlendNone);
    const pixman_op_t op = state.blendMode == BlendNone ? PIXMAN_OP_SRC : operatorFor(state);
    canvas_.fill(op, color, opacityFor(state), rect.x, rect.y, rect.w, rect.h);
    return 0;
}

int CpuBackend::drawText(ImageStore::Picture& glyphs, const SDL_Rect& source, int x, int y,
                         Color color, const DrawState& state) {
    const SDL_Rect area{x, y, source.w, source.h};
    // Glyphs leave gaps, so the text does not count as covering its area and the rows under it are
    // cleared first if need be.
    settle(&area);
    const int opacity = opacityFor(state);
    if (opacity == 0) return 0;
    // The colour carries the opacity, premultiplied; the glyphs' coverage shapes it.
    auto channel = [opacity](std::uint32_t value) {
        // Scaled and rounded as a byte, then widened to 16 bits: 200 at opacity 128 gives 100,
        // stored as 25700.
        return static_cast<std::uint16_t>((value * static_cast<std::uint32_t>(opacity) + 127) /
                                          255 * 257);
    };
    const pixman_color_t premultiplied{channel((color >> 16) & 0xFF), channel((color >> 8) & 0xFF),
                                       channel(color & 0xFF),
                                       static_cast<std::uint16_t>(opacity * 257)};
    pixman_image_t* paint = pixman_image_create_solid_fill(&premultiplied);
    // The opacity is 255 because the paint already carries the real one. The glyphs' coverage is
    // read at the same source position the paint is given.
    canvas_.composite(operatorFor(state), paint, source.x, source.y, x, y, source.w, source.h, 255,
                      prepared(glyphs).coverage());
    pixman_image_unref(paint);
    return 0;
}

}  // namespace platform
