#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio/DecodedTrack.h"

namespace platform {

// Decodes a whole MPEG audio stream into memory, with the encoder's delay and padding
// trimmed where the stream says how much. Damaged stretches are skipped and decoding goes
// on after them; a truncated file keeps what decodes.
class Mp3Decoder {
public:
    // `fd` is an open regular file of `size` bytes, read from its start. Setting `*cancel`
    // from another thread ends the decoding soon after.
    static DecodeResult decode(int fd, std::int64_t size, const std::atomic<bool>* cancel);
};

}  // namespace platform
