#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "platform/audio/DecodedTrack.h"

namespace platform {

// Decodes a whole track file into memory, choosing the decoder by what the file holds, not
// by its name: MP3 (and other MPEG audio) with libmpg123, FLAC, Ogg Vorbis, Opus and WAV
// with libsndfile.
class TrackDecoder {
public:
    // Why the file is plainly no track, from what the system says of it and its first bytes
    // alone (missing, a folder or a pipe, empty, a picture or another kind of file); nullopt
    // when it may be one. Quick enough for the main thread.
    static std::optional<std::string> refusal(const std::string& path);

    // `path` is passed to the system as bytes, whatever its encoding. Setting `*cancel`
    // from another thread ends the decoding soon after, with no track.
    static DecodeResult decodeFile(const std::string& path,
                                   const std::atomic<bool>* cancel = nullptr);
};

}  // namespace platform
