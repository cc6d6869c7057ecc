#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// Recognises files that are plainly something other than MPEG audio by their first bytes,
// before the decoder gets a chance to find a false frame header inside them.
class ForeignFormat {
public:
    static constexpr std::size_t kHeadSize = 64;

    // What the file is ("a WAV file", "a PNG picture", ...), or nullopt when it may be MPEG audio.
    // An MPEG stream inside a RIFF WAVE wrapper is MPEG audio.
    static std::optional<std::string> identify(const unsigned char* head, std::size_t size);
};

}  // namespace platform
