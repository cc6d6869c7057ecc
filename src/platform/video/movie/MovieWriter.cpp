/*
 * Encodes RGB pictures into an Ogg Theora file. open() checks the settings, creates the encoder
 * and the file and writes the headers; addFrame() converts a picture to 4:2:0 planes and holds it
 * back, after encoding the one held before; close() encodes the last one with the end-of-stream
 * mark. The delay of one frame is needed because only close() knows which frame is last. Errors
 * collect in failed, which addFrame() and close() report.
 */
#include "platform/video/movie/MovieWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

constexpr int kMaxSide = 4096;
constexpr int kSerialNumber = 0x4B455354;  // fixed so that output is reproducible

struct Planes {
    std::vector<unsigned char> y, u, v;
};

// Theora codes whole 16x16 blocks: 640 stays 640, 360 becomes 368.
int roundUpTo16(int n) { return (n + 15) & ~15; }

// The exponent of the smallest power of two that reaches n: 64 gives 6, 65 gives 7.
int bitsFor(int n) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    return bits;
}

unsigned char clampByte(int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }

}  // namespace

struct MovieWriter::Encoder {
    std::FILE* file = nullptr;
    th_enc_ctx* context = nullptr;
    ogg_stream_state stream{};
    bool streamOpen = false;
    bool failed = false;
    bool pending = false;  // a converted frame waits: the last one must carry end-of-stream
    int width = 0;
    int height = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    Planes frame;

    ~Encoder() {
        if (context) th_encode_free(context);
        if (streamOpen) ogg_stream_clear(&stream);
        if (file) std::fclose(file);
    }

    // Without flush, libogg hands out a page only once enough data has gathered. After a failed
    // write the loop still drains the pages, and failed stays set.
    void writePages(bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            if (std::fwrite(page.header, 1, page.header_len, file) !=
                    static_cast<std::size_t>(page.header_len) ||
                std::fwrite(page.body, 1, page.body_len, file) !=
                    static_cast<std::size_t>(page.body_len))
                failed = true;
        }
    }

    // Studio-range BT.601, the colours a Theora player assumes; chroma is the 2x2 average.
    void convert(const std::uint32_t* rgb) {
        const int chromaWidth = frameWidth / 2;
        auto pixel = [&](int x, int y) {
            // The padding on the right and bottom repeats the picture's last column and row, so no
            // hard edge is coded there.
            x = std::min(x, width - 1);
            y = std::min(y, height - 1);
            return rgb[static_cast<std::size_t>(y) * width + x];
        };
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x) {
                const std::uint32_t p = pixel(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // Black gives 16; white gives ((56100 + 128) >> 8) + 16 = 219 + 16 = 235. The 128
                // rounds to nearest.
                frame.y[static_cast<std::size_t>(y) * frameWidth + x] =
                    clampByte(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            }
        for (int y = 0; y < frameHeight / 2; ++y)
            for (int x = 0; x < chromaWidth; ++x) {
                int r = 0, g = 0, b = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const std::uint32_t p = pixel(2 * x + dx, 2 * y + dy);
                        r += (p >> 16) & 0xFF;
                        g += (p >> 8) & 0xFF;
                        b += p & 0xFF;
                    }
                const std::size_t at = static_cast<std::size_t>(y) * chromaWidth + x;
                // r, g and b are sums over four pixels, so the shift is 10 instead of 8 and the
                // rounding term 512. The weights add up to zero in both lines, so a grey gives
                // 128; pure blue gives 112 + 128 = 240 in u.
                frame.u[at] = clampByte(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
                frame.v[at] = clampByte(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
            }
    }

    void encodePending(bool last) {
        th_ycbcr_buffer buffer;
        unsigned char* planes[3] = {frame.y.data(), frame.u.data(), frame.v.data()};
        for (int i = 0; i < 3; ++i) {
            buffer[i].width = i == 0 ? frameWidth : frameWidth / 2;
            buffer[i].height = i == 0 ? frameHeight : frameHeight / 2;
            buffer[i].stride = buffer[i].width;
            buffer[i].data = planes[i];
        }
        if (th_encode_ycbcr_in(context, buffer) != 0) {
            failed = true;
            return;
        }
        ogg_packet packet;
        while (th_encode_packetout(context, last ? 1 : 0, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        writePages(last);
    }
};

MovieWriter::MovieWriter() = default;

MovieWriter::~MovieWriter() = default;

bool MovieWriter::open(const std::string& path, const Settings& settings) {
    // An encoder still open is dropped with its waiting frame unwritten. encoder_ is set again
    // only after the steps below have succeeded, so after a failure addFrame() and close() return
    // false.
    encoder_.reset();
    if (settings.width <= 0 || settings.height <= 0 || settings.width > kMaxSide ||
        settings.height > kMaxSide || settings.fpsNumerator <= 0 || settings.fpsDenominator <= 0 ||
        settings.keyframeInterval <= 0)
        return false;
    auto encoder = std::make_unique<Encoder>();
    encoder->width = settings.width;
    encoder->height = settings.height;
    encoder->frameWidth = roundUpTo16(settings.width);
    encoder->frameHeight = roundUpTo16(settings.height);
    const std::size_t lumaSize =
        static_cast<std::size_t>(encoder->frameWidth) * encoder->frameHeight;
    encoder->frame.y.resize(lumaSize);
    encoder->frame.u.resize(lumaSize / 4);
    encoder->frame.v.resize(lumaSize / 4);

    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<ogg_uint32_t>(encoder->frameWidth);
    info.frame_height = static_cast<ogg_uint32_t>(encoder->frameHeight);
    info.pic_width = static_cast<ogg_uint32_t>(settings.width);
    info.pic_height = static_cast<ogg_uint32_t>(settings.height);
    info.fps_numerator = static_cast<ogg_uint32_t>(settings.fpsNumerator);
    info.fps_denominator = static_cast<ogg_uint32_t>(settings.fpsDenominator);
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = std::clamp(settings.quality, 0, 63);
    // A granule position counts the frames since the last keyframe in this many low bits, so they
    // must cover the interval forced below.
    info.keyframe_granule_shift = bitsFor(settings.keyframeInterval);
    encoder->context = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!encoder->context) return false;
    ogg_uint32_t interval = static_cast<ogg_uint32_t>(settings.keyframeInterval);
    th_encode_ctl(encoder->context, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval,
                  sizeof interval);

    // Opened only after the settings were accepted, so settings that are refused leave an existing
    // file untouched.
    encoder->file = std::fopen(path.c_str(), "wb");
    if (!encoder->file) return false;
    ogg_stream_init(&encoder->stream, kSerialNumber);
    encoder->streamOpen = true;

    // The identification header alone on the first page, as players expect.
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    int result;
    while ((result = th_encode_flushheader(encoder->context, &comment, &packet)) > 0) {
        ogg_stream_packetin(&encoder->stream, &packet);
        if (first) encoder->writePages(true);
        first = false;
    }
    th_comment_clear(&comment);
    if (result < 0) return false;
    // Flushing ends the header pages, so the first frame starts on a new page.
    encoder->writePages(true);
    if (encoder->failed) return false;
    encoder_ = std::move(encoder);
    return true;
}

bool MovieWriter::addFrame(const std::uint32_t* rgb) {
    if (!encoder_ || !rgb) return false;
    // Must come before convert(), which overwrites the waiting planes. An encoding error in the
    // new picture therefore shows up at the next call or in close().
    if (encoder_->pending) encoder_->encodePending(false);
    encoder_->convert(rgb);
    encoder_->pending = true;
    return !encoder_->failed;
}

bool MovieWriter::close() {
    if (!encoder_) return false;
    if (encoder_->pending) encoder_->encodePending(true);
    encoder_->writePages(true);
    // pending stays true from the first frame on, so a movie without frames counts as a failure.
    bool ok = !encoder_->failed && encoder_->pending;
    // fclose stands first so that it runs whatever ok is; it also reports errors in writing the
    // data still buffered.
    ok = std::fclose(encoder_->file) == 0 && ok;
    // Keeps the destructor from closing the file again.
    encoder_->file = nullptr;
    encoder_.reset();
    return ok;
}

}  // namespace platform
