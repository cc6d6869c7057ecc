/*
 * Names a foreign file from its first bytes alone. RIFF WAVE is settled first, by walking its
 * chunks to the format tag, because the wrapper does not tell whether MPEG audio is inside. Other
 * heads are compared with a table of signatures; matching none gives nullopt.
 */
#include "platform/audio/ForeignFormat.h"

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// A head too short to hold the whole magic is no match, which keeps memcmp within `size`.
bool startsWith(const unsigned char* head, std::size_t size, const char* magic,
                std::size_t at = 0) {
    const std::size_t length = std::strlen(magic);
    return size >= at + length && std::memcmp(head + at, magic, length) == 0;
}

std::uint32_t little32(const unsigned char* bytes) {
    // The top byte is widened before its shift, as 0x80 << 24 does not fit a signed int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The format tag of a RIFF WAVE file's "fmt " chunk, if it lies within the head.
std::optional<unsigned> waveFormatTag(const unsigned char* head, std::size_t size) {
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint32_t length = little32(head + at + 4);
        if (std::memcmp(head + at, "fmt ", 4) == 0)
            return at + 10 <= size ? std::optional<unsigned>(head[at + 8] | head[at + 9] << 8)
                                   : std::nullopt;
        if (length > size) break;
        // Chunk bodies are padded to even length: one of 5 bytes moves `at` by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return std::nullopt;
}

constexpr unsigned kWaveMpeg = 0x0050;
constexpr unsigned kWaveMpegLayer3 = 0x0055;

}  // namespace

std::optional<std::string> ForeignFormat::identify(const unsigned char* head, std::size_t size) {
    if (startsWith(head, size, "RIFF") && startsWith(head, size, "WAVE", 8)) {
        const std::optional<unsigned> tag = waveFormatTag(head, size);
        if (tag == kWaveMpeg || tag == kWaveMpegLayer3) return std::nullopt;
        return "a WAV file without MPEG audio";
    }
    // strlen measures each magic, so an entry cannot contain a zero byte.
    static const struct {
        const char* magic;
        std::size_t at;
        const char* what;
    } kKnown[] = {
        {"OggS", 0, "an Ogg file"},         {"fLaC", 0, "a FLAC file"},
        {"\x89PNG", 0, "a PNG picture"},    {"\xFF\xD8\xFF", 0, "a JPEG picture"},
        {"GIF8", 0, "a GIF picture"},       {"%PDF", 0, "a PDF document"},
        {"PK\x03\x04", 0, "a ZIP archive"}, {"ftyp", 4, "an MP4 file"},
        {"FORM", 0, "an AIFF file"},        {"\x1A\x45\xDF\xA3", 0, "a Matroska or WebM file"},
    };
    for (const auto& known : kKnown)
        if (startsWith(head, size, known.magic, known.at)) return known.what;
    return std::nullopt;
}

}  // namespace platform
