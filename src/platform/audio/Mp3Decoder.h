#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/audio/DecodedTrack.h"

namespace platform {

// Decodes a whole mp3 file into memory. Damaged stretches are skipped and decoding goes on
// after them; a truncated file keeps what decodes. Files that are plainly something else
// are refused by their first bytes.
class Mp3Decoder {
public:
    struct Result {
        std::shared_ptr<DecodedTrack> track;  // null when nothing usable decodes
        std::string error;                    // why, when track is null
        std::string damage;                   // what was skipped, when the file is damaged
    };

    // Fewer frames than this cannot be analysed, so such a track is refused.
    static constexpr std::int64_t kMinFrames = 256;

    // `path` is passed to the system as bytes, whatever its encoding. Setting `*cancel`
    // from another thread ends the decoding soon after, with no track.
    static Result decodeFile(const std::string& path, const std::atomic<bool>* cancel = nullptr);
};

}  // namespace platform
