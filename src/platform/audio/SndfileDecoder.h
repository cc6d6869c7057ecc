#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio/DecodedTrack.h"
#include "platform/audio/TrackFormat.h"

namespace platform {

// Decodes a whole FLAC, Ogg Vorbis, Opus or WAV stream into memory with
// libsndfile. Samples come out as 16 bits, lossy ones clipped rather than wrapped; more
// than two channels are mixed down to stereo. The library stops at a damaged FLAC frame:
// decoding then starts afresh a little after it and goes on, so a damaged stretch costs
// little more than itself. A truncated file keeps what decodes.
class SndfileDecoder {
public:
    struct Source {
        int fd;              // an open regular file
        std::int64_t start;  // where the stream starts (after an ID3v2 tag)
        std::int64_t size;   // the file's size
        TrackFormat::Guess guess;
    };

    // Setting `*cancel` from another thread ends the decoding soon after.
    static DecodeResult decode(const Source& source, const std::atomic<bool>* cancel);
};

}  // namespace platform
