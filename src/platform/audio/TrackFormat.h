#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Tells the kind of a track by its first bytes, whatever the file is named. MPEG audio has
// no fixed signature (a stream may start with junk), so whatever is not recognised as
// something else is left to the MPEG decoder.
class TrackFormat {
public:
    enum Kind { Mpeg, Flac, OggVorbis, OggOpus, Wave, Foreign };
    struct Guess {
        Kind kind;
        std::string refusal;  // for Foreign: why it cannot be played ("it is a PNG picture, ...")
        // For Wave: the byte, counted from the head, where its header says the samples
        // end; 0 when the head does not tell.
        std::uint64_t dataEnd = 0;
    };

    // Enough bytes for every signature below, an Ogg stream's first packet and the
    // headers of a WAV file without extra chunks included.
    static constexpr std::size_t kHeadSize = 256;

    // Bytes taken by an ID3v2 tag at the start of `head` (header, body and footer), 0 when
    // there is none. FLAC files carry such tags too; the audio starts after it.
    static std::size_t id3v2Size(const unsigned char* head, std::size_t size);
    // The kind of the audio that starts at `head` (after any ID3v2 tag).
    static Guess identify(const unsigned char* head, std::size_t size);
    // "FLAC", "Ogg Vorbis", ... for messages.
    static const char* name(Kind kind);
};

}  // namespace platform
