#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One decoded picture as its 4:2:0 planes (studio-range BT.601), each row by row
// without padding: Y, then U and V at half the width and height, rounded up.
struct MovieFrame {
    std::vector<std::uint8_t> planes;
    int width = 0;
    int height = 0;
    std::int64_t sequence = 0;  // the frame's place in endless playback: loop * count + index

    int chromaWidth() const { return (width + 1) / 2; }
    const std::uint8_t* y() const { return planes.data(); }
    const std::uint8_t* u() const {
        return planes.data() + static_cast<std::size_t>(width) * height;
    }
    const std::uint8_t* v() const {
        return u() + static_cast<std::size_t>(chromaWidth()) * ((height + 1) / 2);
    }
    // The picture as 0xFFRRGGBB into rows `pitch` bytes apart; only `rows` rows from `top`
    // (even) on, when given.
    void toArgb(std::uint32_t* argb, int pitch, int top = 0, int rows = -1) const;
};

// An Ogg Theora movie held in memory as its compressed frames, decoded one frame
// at a time. Frames must be decoded in order from a keyframe. Internal to src/platform.
class MovieDecoder {
public:
    // nullptr for a missing file, one that is not Ogg Theora 4:2:0, an absurd picture
    // size or frame rate, or a movie without a single decodable frame.
    static std::unique_ptr<MovieDecoder> open(const std::string& path);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int frameCount() const { return static_cast<int>(frames_.size()); }
    // Frames shown in the first `elapsedMs` milliseconds, counted without wrapping.
    std::int64_t framesIn(std::int64_t elapsedMs) const;
    // The nearest keyframe at or before frame `index`.
    int keyframeAtOrBefore(int index) const;

    // Decodes frame `index` into `out` (sized by makeFrame), or only advances
    // the decoder when out is nullptr. A damaged frame repeats the previous picture.
    void decode(int index, MovieFrame* out);
    MovieFrame makeFrame() const;

private:
    struct Packet {
        std::size_t offset;
        std::size_t size;
        bool keyframe;
    };
    struct Theora;

    MovieDecoder();

    std::unique_ptr<Theora> theora_;
    std::vector<unsigned char> data_;
    std::vector<Packet> frames_;
    std::vector<int> keyframeBefore_;
    int width_ = 0;
    int height_ = 0;
    std::int64_t fpsNumerator_ = 1;
    std::int64_t fpsDenominator_ = 1;
};

}  // namespace platform
