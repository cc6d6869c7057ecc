/*
 * Loads an Ogg Theora movie whole and decodes its frames on request. open() reads the file page by
 * page, follows the first Theora stream, copies the compressed packet of each frame into one byte
 * array with its offset, size and keyframe flag, then checks the format and tries the first frame.
 * decode() feeds a stored packet to the Theora context, whose state carries over from frame to
 * frame, so after a jump the caller starts at keyframeAtOrBefore(). makeFrame() supplies the
 * buffers that decode() fills and toArgb() converts to RGB.
 */
#include "platform/video/movie/MovieDecoder.h"

#include <libyuv/convert_argb.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdio>
#include <cstring>
#include <numeric>

namespace platform {

namespace {

constexpr int kMaxSide = 4096;
constexpr std::int64_t kMaxFileBytes = std::int64_t{256} << 20;
constexpr std::int64_t kMaxFps = 240;
// The rate is at most 240, so the reduced numerator is at most 240 * 2^23, just under 2^31; times
// a 32-bit millisecond count that stays below 2^62.
constexpr std::int64_t kMaxFpsDenominator = std::int64_t{1} << 23;  // keeps framesIn in 64 bits
constexpr long kReadChunk = 1 << 16;

void copyPlane(const th_img_plane& plane, int left, int top, int width, int height,
               std::uint8_t* out, int pitch) {
    for (int row = 0; row < height; ++row)
        std::memcpy(out + static_cast<std::ptrdiff_t>(row) * pitch,
                    plane.data + static_cast<std::ptrdiff_t>(top + row) * plane.stride + left,
                    static_cast<std::size_t>(width));
}

// Rounds up, so an odd side keeps its last column or row: 5 gives 3. MovieFrame uses the same
// formula and the two must agree.
int chromaSize(int n) { return (n + 1) / 2; }

}  // namespace

struct MovieDecoder::Theora {
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* context = nullptr;

    Theora() {
        th_info_init(&info);
        th_comment_init(&comment);
    }
    ~Theora() {
        if (context) th_decode_free(context);
        if (setup) th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
    }

    // A picture we can show and time: 4:2:0, a sane size inside the coded frame, 1 to 240 fps.
    bool formatIsUsable() const {
        const auto& i = info;
        if (i.pixel_fmt != TH_PF_420) return false;
        if (i.pic_width == 0 || i.pic_height == 0 || i.pic_width > kMaxSide ||
            i.pic_height > kMaxSide || i.frame_width > kMaxSide + 16 ||
            i.frame_height > kMaxSide + 16)
            return false;
        if (i.pic_x + i.pic_width > i.frame_width || i.pic_y + i.pic_height > i.frame_height)
            return false;
        // Only zero terms are refused here, which also keeps the gcd in open() above zero; the
        // range is tested there on the reduced fraction.
        if (i.fps_numerator == 0 || i.fps_denominator == 0) return false;
        return true;
    }
};

MovieDecoder::MovieDecoder() : theora_(std::make_unique<Theora>()) {}

MovieDecoder::~MovieDecoder() = default;

std::unique_ptr<MovieDecoder> MovieDecoder::open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    std::unique_ptr<MovieDecoder> movie(new MovieDecoder());
    Theora& theora = *movie->theora_;

    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    bool found = false;  // the Theora stream, the first one whose first packet says so
    bool headersDone = false;
    bool usable = true;
    std::int64_t read = 0;

    // Every packet of the Theora stream after its three headers is one frame.
    auto takePackets = [&]() {
        ogg_packet packet;
        int result;
        while (usable && (result = ogg_stream_packetout(&stream, &packet)) != 0) {
            if (result < 0) continue;  // a gap in the stream: the frames around it still count
            if (!headersDone) {
                // Returns above zero for a header and zero for the first frame's packet, which
                // therefore falls through and is stored.
                const int header =
                    th_decode_headerin(&theora.info, &theora.comment, &theora.setup, &packet);
                if (header < 0) usable = false;
                if (header != 0) continue;
                headersDone = true;
            }
            const auto size = static_cast<std::size_t>(packet.bytes);
            // Offsets rather than pointers, since data_ moves as it grows. The offset is read
            // before the insert, when the size is where this packet will start.
            movie->frames_.push_back(
                {movie->data_.size(), size, th_packet_iskeyframe(&packet) == 1});
            movie->data_.insert(movie->data_.end(), packet.packet, packet.packet + size);
        }
    };

    while (usable) {
        ogg_page page;
        const int result = ogg_sync_pageout(&sync, &page);
        if (result < 0) continue;  // skipped bytes that were not a page
        if (result == 0) {
            // A file still wanting more after 256 MiB is refused, not cut short.
            if (read >= kMaxFileBytes) {
                usable = false;
                break;
            }
            char* buffer = ogg_sync_buffer(&sync, kReadChunk);
            const std::size_t got = std::fread(buffer, 1, kReadChunk, file);
            if (got == 0) break;
            ogg_sync_wrote(&sync, static_cast<long>(got));
            read += static_cast<std::int64_t>(got);
            continue;
        }
        if (!found) {
            // Only a page that begins a stream can carry the identification packet; a stream of
            // another kind is cleared again and the search goes on.
            if (!ogg_page_bos(&page)) continue;
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            if (ogg_stream_packetout(&stream, &packet) == 1 &&
                th_decode_headerin(&theora.info, &theora.comment, &theora.setup, &packet) > 0) {
                found = true;
                if (!theora.formatIsUsable()) usable = false;
                // This page was already handed to the stream above, so whatever follows its first
                // packet must be drained here.
                takePackets();
            } else {
                ogg_stream_clear(&stream);
            }
            continue;
        }
        if (ogg_page_serialno(&page) != stream.serialno) continue;
        ogg_stream_pagein(&stream, &page);
        takePackets();
    }
    if (found) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    std::fclose(file);

    // Starting on a keyframe is required: decoding begins at frame 0 and keyframeBefore_ relies on
    // it.
    if (!found || !usable || !headersDone || movie->frames_.empty() || !movie->frames_[0].keyframe)
        return nullptr;
    const th_info& info = theora.info;
    const std::int64_t divisor =
        std::gcd(std::int64_t{info.fps_numerator}, std::int64_t{info.fps_denominator});
    movie->fpsNumerator_ = info.fps_numerator / divisor;
    movie->fpsDenominator_ = info.fps_denominator / divisor;
    // Compared by multiplying, so no fraction is lost: 30000/1001 passes, as 30000 lies between
    // 1001 and 240240.
    if (movie->fpsNumerator_ < movie->fpsDenominator_ ||
        movie->fpsNumerator_ > kMaxFps * movie->fpsDenominator_ ||
        movie->fpsDenominator_ > kMaxFpsDenominator)
        return nullptr;
    movie->width_ = static_cast<int>(info.pic_width);
    movie->height_ = static_cast<int>(info.pic_height);

    int keyframe = 0;
    // With keyframes at 0 and 5, frames 0 to 4 get 0 and frames from 5 on get 5.
    for (int i = 0; i < movie->frameCount(); ++i) {
        if (movie->frames_[i].keyframe) keyframe = i;
        movie->keyframeBefore_.push_back(keyframe);
    }
    theora.context = th_decode_alloc(&theora.info, theora.setup);
    if (!theora.context) return nullptr;
    // The first frame must decode, or there is nothing to show.
    ogg_packet first{};
    first.packet = movie->data_.data();
    first.bytes = static_cast<long>(movie->frames_[0].size);
    first.granulepos = -1;
    if (th_decode_packetin(theora.context, &first, nullptr) != 0) return nullptr;
    return movie;
}

// Rounds down, so the result is also the number of the frame due: at 25 fps, 39 ms gives 0 and 40
// ms gives 1.
std::int64_t MovieDecoder::framesIn(std::int64_t elapsedMs) const {
    if (elapsedMs <= 0) return 0;
    return elapsedMs * fpsNumerator_ / (fpsDenominator_ * 1000);
}

int MovieDecoder::keyframeAtOrBefore(int index) const { return keyframeBefore_[index]; }

MovieFrame MovieDecoder::makeFrame() const {
    MovieFrame frame;
    frame.width = width_;
    frame.height = height_;
    // One full luma plane and two rounded-up chroma planes: 5x3 needs 15 + 2 * 3 * 2 = 27 bytes.
    frame.planes.resize(static_cast<std::size_t>(width_) * height_ +
                        2 * static_cast<std::size_t>(chromaSize(width_)) * chromaSize(height_));
    return frame;
}

void MovieFrame::toArgb(std::uint32_t* argb, int pitch, int top, int rows) const {
    if (rows < 0) rows = height - top;
    // Two picture rows share one chroma row, so top 6 starts at chroma row 3; an odd top would
    // pair rows with the wrong chroma.
    const std::size_t chromaTop = static_cast<std::size_t>(top / 2) * chromaWidth();
    // Theora pictures are studio-range BT.601 whatever their size.
    libyuv::I420ToARGB(y() + static_cast<std::size_t>(top) * width, width, u() + chromaTop,
                       chromaWidth(), v() + chromaTop, chromaWidth(),
                       reinterpret_cast<std::uint8_t*>(argb), pitch, width, rows);
}

void MovieDecoder::decode(int index, MovieFrame* out) {
    const Packet& source = frames_[index];
    ogg_packet packet{};
    packet.packet = data_.data() + source.offset;
    packet.bytes = static_cast<long>(source.size);
    packet.granulepos = -1;
    packet.packetno = index + 3;
    th_decode_packetin(theora_->context, &packet, nullptr);
    // The context has advanced, which is all that later frames need; skipping the copy makes
    // catching up from a keyframe cheaper.
    if (!out) return;
    th_ycbcr_buffer planes;
    if (th_decode_ycbcr_out(theora_->context, planes) != 0) return;
    const th_info& info = theora_->info;
    // The planes cover the whole coded frame; the picture starts at this offset within it, halved
    // for chroma.
    const int left = static_cast<int>(info.pic_x);
    const int top = static_cast<int>(info.pic_y);
    // Kept as planes: whoever draws the frame turns it into RGB straight where it goes.
    const int chromaWidth = chromaSize(width_);
    std::uint8_t* luma = out->planes.data();
    copyPlane(planes[0], left, top, width_, height_, luma, width_);
    copyPlane(planes[1], left / 2, top / 2, chromaWidth, chromaSize(height_),
              luma + (out->u() - out->y()), chromaWidth);
    copyPlane(planes[2], left / 2, top / 2, chromaWidth, chromaSize(height_),
              luma + (out->v() - out->y()), chromaWidth);
}

}  // namespace platform
