#include "platform/audio/TrackFormat.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace platform {

namespace {

bool startsWith(const unsigned char* head, std::size_t size, const char* magic,
                std::size_t at = 0) {
    const std::size_t length = std::strlen(magic);
    return size >= at + length && std::memcmp(head + at, magic, length) == 0;
}

std::uint32_t little32(const unsigned char* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

struct WaveHeader {
    std::optional<unsigned> formatTag;  // of the "fmt " chunk
    std::uint64_t dataEnd = 0;          // where the "data" chunk says it ends
};

// What the chunks of a RIFF WAVE file that lie within the head say.
WaveHeader waveHeader(const unsigned char* head, std::size_t size) {
    WaveHeader header;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint32_t length = little32(head + at + 4);
        if (std::memcmp(head + at, "fmt ", 4) == 0 && at + 10 <= size)
            header.formatTag = head[at + 8] | head[at + 9] << 8;
        // Writers that cannot seek back leave the length 0 or all ones: unknown.
        if (std::memcmp(head + at, "data", 4) == 0) {
            if (length != 0 && length != 0xFFFFFFFF)
                header.dataEnd = at + 8 + std::uint64_t{length};
            break;
        }
        if (length > size) break;
        at += 8 + length + (length & 1);
    }
    return header;
}

constexpr unsigned kWaveMpeg = 0x0050;
constexpr unsigned kWaveMpegLayer3 = 0x0055;

TrackFormat::Guess foreign(const std::string& what) {
    return {TrackFormat::Foreign,
            "it is " + what + ", not MP3, FLAC, Ogg Vorbis, Opus or WAV audio"};
}

// An Ogg page header is 27 bytes and a segment table; the first page of a stream holds
// only the codec's first packet, whose opening bytes name the codec.
TrackFormat::Guess oggContent(const unsigned char* head, std::size_t size) {
    constexpr std::size_t kSegmentCountAt = 26;
    if (size <= kSegmentCountAt) return foreign("a damaged Ogg file");
    const std::size_t packet = kSegmentCountAt + 1 + head[kSegmentCountAt];
    if (startsWith(head, size, "\x01vorbis", packet)) return {TrackFormat::OggVorbis, {}};
    if (startsWith(head, size, "OpusHead", packet)) return {TrackFormat::OggOpus, {}};
    // libsndfile fails on every Ogg FLAC file, so it is refused here, by name.
    if (startsWith(head, size,
                   "\x7F"
                   "FLAC",
                   packet))
        return {TrackFormat::Foreign,
                "it is FLAC inside Ogg, which cannot be read: only plain FLAC files can"};
    if (startsWith(head, size, "\x80theora", packet)) return foreign("an Ogg Theora video");
    if (startsWith(head, size, "Speex   ", packet)) return foreign("an Ogg Speex file");
    return foreign("an Ogg file of another kind");
}

}  // namespace

std::size_t TrackFormat::id3v2Size(const unsigned char* head, std::size_t size) {
    // "ID3", version, revision, flags, then the body's size in four 7-bit bytes.
    if (!startsWith(head, size, "ID3") || size < 10 || head[3] == 0xFF || head[4] == 0xFF) return 0;
    std::size_t body = 0;
    for (int i = 6; i < 10; ++i) {
        if (head[i] & 0x80) return 0;
        body = body << 7 | head[i];
    }
    constexpr unsigned char kFooterFlag = 0x10;
    return 10 + body + ((head[5] & kFooterFlag) ? 10 : 0);
}

TrackFormat::Guess TrackFormat::identify(const unsigned char* head, std::size_t size) {
    if (startsWith(head, size, "RIFF") && startsWith(head, size, "WAVE", 8)) {
        const WaveHeader header = waveHeader(head, size);
        if (header.formatTag == kWaveMpeg || header.formatTag == kWaveMpegLayer3) return {Mpeg, {}};
        return {Wave, {}, header.dataEnd};
    }
    if (startsWith(head, size, "fLaC")) return {Flac, {}};
    if (startsWith(head, size, "OggS")) return oggContent(head, size);
    static const struct {
        const char* magic;
        std::size_t at;
        const char* what;
    } kKnown[] = {
        {"\x89PNG", 0, "a PNG picture"},      {"\xFF\xD8\xFF", 0, "a JPEG picture"},
        {"GIF8", 0, "a GIF picture"},         {"%PDF", 0, "a PDF document"},
        {"PK\x03\x04", 0, "a ZIP archive"},   {"ftyp", 4, "an MP4 file"},
        {"FORM", 0, "an AIFF file"},          {"\x1A\x45\xDF\xA3", 0, "a Matroska or WebM file"},
        {"RF64", 0, "an RF64 file"},          {"wvpk", 0, "a WavPack file"},
        {"MAC ", 0, "a Monkey's Audio file"},
    };
    for (const auto& known : kKnown)
        if (startsWith(head, size, known.magic, known.at)) return foreign(known.what);
    return {Mpeg, {}};
}

const char* TrackFormat::name(Kind kind) {
    switch (kind) {
    case Mpeg:
        return "MPEG";
    case Flac:
        return "FLAC";
    case OggVorbis:
        return "Ogg Vorbis";
    case OggOpus:
        return "Opus";
    case Wave:
        return "WAV";
    case Foreign:
        break;
    }
    return "unknown";
}

}  // namespace platform
