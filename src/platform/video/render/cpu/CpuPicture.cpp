/*
 * Turns a stored picture into the pixel forms that drawing needs, each built on first request and
 * then kept. The premultiplied buffer feeds the sampler, the spans and the transparent pixman
 * image, while coverage has its own buffer. The pixman images wrap these buffers or the picture's
 * own pixels without copying, so refreshing a buffer in place also refreshes its image. A movie
 * takes another path: asking for its pixels first converts the current frame if that has not been
 * done.
 */
#include "platform/video/render/cpu/CpuPicture.h"

#include "platform/video/render/Premultiplied.h"

namespace platform {

CpuPicture::CpuPicture(ImageStore::Picture& picture) : picture_(picture) {}

// Only the pixman references are dropped here; the wrapped pixels belong to the vectors or to the
// picture's surface.
CpuPicture::~CpuPicture() {
    for (pixman_image_t* image : {image_, opaque_, coverageImage_})
        if (image) pixman_image_unref(image);
}

// Buffers not yet built stay empty and are skipped, since their first use fills them whole. Spans
// are dropped for every area, because any of them may overlap the changed pixels.
void CpuPicture::update(const SDL_Rect& area) {
    spans_.clear();
    if (!premultiplied_.empty()) {
        const SDL_Surface& pixels = *picture_.pixels;
        premultiplyRows(
            static_cast<const std::uint8_t*>(pixels.pixels) + area.y * pixels.pitch + area.x * 4,
            pixels.pitch,
            reinterpret_cast<std::uint8_t*>(premultiplied_.data() + area.y * pixels.w + area.x),
            pixels.w * 4, area.w, area.h);
    }
    if (!coverage_.empty()) {
        const int stride = (picture_.width() + 3) / 4 * 4;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x)
                coverage_[static_cast<std::size_t>(y) * stride + x] = static_cast<std::uint8_t>(
                    static_cast<const std::uint32_t*>(
                        picture_.pixels->pixels)[y * picture_.pixels->pitch / 4 + x] >>
                    24);
    }
}

const std::uint32_t* CpuPicture::premultiplied() {
    if (picture_.movie) {
        image(true);  // the frame due, in RGB
        return premultiplied_.data();
    }
    if (premultiplied_.empty()) {
        // The resize must come first: update() passes over an empty buffer.
        premultiplied_.resize(static_cast<std::size_t>(picture_.width()) * picture_.height());
        update(SDL_Rect{0, 0, picture_.width(), picture_.height()});
    }
    return premultiplied_.data();
}

TurnedSampler::Source CpuPicture::samplerSource(const SDL_Rect& area, bool transparent) {
    const int stride = picture_.width();
    return {premultiplied() + static_cast<std::ptrdiff_t>(area.y) * stride + area.x, stride, area.w,
            area.h, !transparent};
}

SpanBlend::Picture CpuPicture::spans(const SDL_Rect& area) {
    const int stride = picture_.width();
    // Fetched before the map is touched, as a first call to premultiplied() runs update(), which
    // clears spans_.
    const std::uint32_t* first =
        premultiplied() + static_cast<std::ptrdiff_t>(area.y) * stride + area.x;
    auto field = [](int value) { return static_cast<std::uint64_t>(value) & 0xFFFF; };
    // Four 16-bit fields form the key: x=1, y=2 gives 1 | 2 << 16 in the low half.
    std::vector<std::uint16_t>& rows =
        spans_[field(area.x) | field(area.y) << 16 | field(area.w) << 32 | field(area.h) << 48];
    if (rows.empty()) SpanBlend::measure(first, stride, area.w, area.h, rows);
    return {first, stride, area.w, area.h, rows.data()};
}

const MovieFrame& CpuPicture::movieFrame(bool* changed) {
    const MovieFrame& frame = picture_.movie->current();
    *changed = frame.sequence != movieFrame_;
    movieFrame_ = frame.sequence;
    return frame;
}

pixman_image_t* CpuPicture::image(bool transparent) {
    const int width = picture_.width();
    const int height = picture_.height();
    if (picture_.movie) {
        // A movie has no alpha: both ways are its colours.
        if (premultiplied_.empty()) premultiplied_.resize(static_cast<std::size_t>(width) * height);
        bool changed = false;
        const MovieFrame& frame = movieFrame(&changed);
        // Compared with converted_, not `changed`: a direct movieFrame() call may already have
        // noted this frame without converting it.
        if (frame.sequence != converted_) {
            frame.toArgb(premultiplied_.data(), width * 4);
            converted_ = frame.sequence;
        }
        if (!opaque_)
            opaque_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height,
                                               premultiplied_.data(), width * 4);
        return opaque_;
    }
    if (transparent) {
        if (!image_) {
            // Fills the buffer before its address is handed to pixman.
            premultiplied();
            image_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, premultiplied_.data(),
                                              width * 4);
        }
        return image_;
    }
    // Straight colours with the alpha ignored are the picture drawn opaque.
    if (!opaque_)
        opaque_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height,
                                           static_cast<std::uint32_t*>(picture_.pixels->pixels),
                                           picture_.pixels->pitch);
    return opaque_;
}

pixman_image_t* CpuPicture::coverage() {
    if (!coverageImage_) {
        // Rounds up to a multiple of four bytes: a width of 5 gives 8. update() computes the same
        // stride, and the two must agree.
        const int stride = (picture_.width() + 3) / 4 * 4;  // as pixman wants its rows
        coverage_.resize(static_cast<std::size_t>(stride) * picture_.height());
        update(SDL_Rect{0, 0, picture_.width(), picture_.height()});
        coverageImage_ =
            pixman_image_create_bits(PIXMAN_a8, picture_.width(), picture_.height(),
                                     reinterpret_cast<std::uint32_t*>(coverage_.data()), stride);
    }
    return coverageImage_;
}

}  // namespace platform
