/*
 * Turns a PNG file into an ARGB8888 surface in stages, each of which can stop with a reason. The
 * file is read whole into memory, its chunks are walked and their checksums compared, and only
 * then does SDL_image decode those same bytes. The result is converted to the one pixel format the
 * callers rely on.
 */
#include "platform/video/render/PngFile.h"

#include <SDL_image.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace platform {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC

// Built at compile time: each entry is the CRC remainder of one byte value, worked out bit by bit
// from the low end, so the checksum can go a byte at a time.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// The CRC that ends every chunk, over its type and data.
std::uint32_t chunkCrc(const unsigned char* typeAndData, std::size_t size) {
    static constexpr std::array<std::uint32_t, 256> kTable = makeCrcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = kTable[(c ^ typeAndData[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// PNG numbers are big-endian: 00 00 03 20 is 800. The first byte is widened before its shift,
// which could otherwise overflow a signed int.
std::uint32_t big32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

bool readWhole(const std::string& path, std::vector<unsigned char>& data, std::string& error) {
    // Opened at its end, so the position is the file's size, known before any memory is taken.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || size > PngFile::kMaxFileBytes) {
        error = "the file is larger than any picture the game uses";
        return false;
    }
    data.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

}  // namespace

std::string PngFile::checkLayout(const unsigned char* data, std::size_t size) {
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return "not a PNG file";
    std::size_t at = sizeof kSignature;
    bool first = true;
    while (at < size) {
        // Must come before the next length test, whose subtraction would wrap round with fewer
        // than 12 bytes left.
        if (size - at < kChunkOverhead) return "a chunk runs past the end of the file";
        const std::uint32_t length = big32(data + at);
        const unsigned char* type = data + at + 4;
        if (length > 0x7FFFFFFFu || length > size - at - kChunkOverhead)
            return "a chunk runs past the end of the file";
        // Checked here so the decoder never meets a damaged chunk, which it reports on its own.
        if (chunkCrc(type, 4 + length) != big32(type + 4 + length))
            return "a chunk's checksum is wrong";
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13)
                return "the file does not start with a PNG header";
            // The header chunk starts at byte 8, so its width is at byte 16 and its height at byte
            // 20.
            const std::uint32_t width = big32(data + at + 8);
            const std::uint32_t height = big32(data + at + 12);
            if (width == 0 || height == 0) return "the header gives an empty picture";
            if (width > kMaxSide || height > kMaxSide)
                return "the header claims " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels, more than " + std::to_string(kMaxSide) + " on a side";
            first = false;
        }
        // The end chunk finishes the check; bytes after it are not looked at.
        if (std::memcmp(type, "IEND", 4) == 0) return {};
        // A header with 13 bytes of data takes 25 in all, so the next chunk starts at 8 + 25 = 33.
        at += kChunkOverhead + length;
    }
    return "the file ends before the picture does";
}

SDL_Surface* PngFile::load(const std::string& path, std::string& error) {
    std::vector<unsigned char> data;
    if (!readWhole(path, data, error)) return nullptr;
    error = checkLayout(data.data(), data.size());
    if (!error.empty()) return nullptr;
    // The stream reads straight from data without copying it, so data has to outlive it. The size
    // fits an int because of kMaxFileBytes.
    SDL_RWops* memory = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    SDL_Surface* decoded = memory ? IMG_LoadPNG_RW(memory) : nullptr;
    if (memory) SDL_RWclose(memory);
    if (!decoded) {
        error = IMG_GetError();
        return nullptr;
    }
    // The decoder picks a format to suit the file, so even a good picture needs this step, and it
    // can fail too.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!argb) error = SDL_GetError();
    return argb;
}

}  // namespace platform
