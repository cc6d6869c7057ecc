#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A whole track in memory: 16-bit samples, channels interleaved, at the track's own rate.
struct DecodedTrack {
    // Fewer frames than this cannot be analysed, so such a track is refused.
    static constexpr std::int64_t kMinFrames = 256;
    // An hour of 48 kHz stereo (691 MB): a longer track keeps its beginning, so a small
    // file that decodes to days of silence cannot take all the memory.
    static constexpr std::int64_t kMaxSamples = std::int64_t{3600} * 48000 * 2;

    int sampleRate = 0;
    int channels = 0;  // 1 or 2
    std::vector<std::int16_t> samples;

    std::int64_t frames() const {
        return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
    }
};

// What decoding a file gave.
struct DecodeResult {
    std::shared_ptr<DecodedTrack> track;  // null when nothing usable decodes
    std::string error;                    // why, when track is null
    std::string damage;                   // what was skipped or lost, when the file is damaged
};

}  // namespace platform
