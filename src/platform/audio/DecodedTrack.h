#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A whole track in memory: 16-bit samples, channels interleaved, at the track's own rate.
struct DecodedTrack {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::int64_t frames() const {
        return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
    }
};

}  // namespace platform
