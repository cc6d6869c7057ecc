#pragma once

#include <cstdint>
#include <optional>

// What identifies a track's music, whatever its file is called or its tags say: a hash of
// its decoded samples with their rate and channel count.
class TrackHash {
public:
    // nullopt for a handle that holds no track (waits for one still decoding).
    static std::optional<std::uint64_t> of(int softSoundHandle);
};
