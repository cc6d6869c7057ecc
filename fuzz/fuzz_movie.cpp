// A movie from any bytes: opened, its first frames decoded in order, then the last frame
// reached from its keyframe as a seek does.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "platform/video/movie/MovieDecoder.h"

namespace {
std::uint32_t oggChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= std::uint32_t{data[i]} << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// A mutated page almost never keeps its checksum, and libogg drops such pages before the
// decoder sees them: every whole page gets its checksum set right, so the mutations reach
// the Theora headers and frames.
void setPageChecksums(std::vector<std::uint8_t>& bytes) {
    std::size_t at = 0;
    while (at + 27 <= bytes.size()) {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const std::size_t header = 27 + std::size_t{bytes[at + 26]};
        if (at + header > bytes.size()) return;
        std::size_t length = header;
        for (std::size_t i = 27; i < header; ++i) length += bytes[at + i];
        if (at + length > bytes.size()) return;
        std::memset(&bytes[at + 22], 0, 4);
        const std::uint32_t crc = oggChecksum(&bytes[at], length);
        for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        at += length;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInput input(".ogv");
    std::vector<std::uint8_t> bytes(data, data + size);
    setPageChecksums(bytes);
    auto movie = platform::MovieDecoder::open(input.write(bytes.data(), bytes.size()));
    if (!movie) return 0;
    platform::MovieFrame frame = movie->makeFrame();
    const int count = movie->frameCount();
    for (int i = 0; i < std::min(count, 4); ++i) movie->decode(i, &frame);
    const int last = count - 1;
    for (int i = movie->keyframeAtOrBefore(last); i < last; ++i) movie->decode(i, nullptr);
    movie->decode(last, &frame);
    movie->framesIn(std::int64_t{1} << 40);
    return 0;
}
