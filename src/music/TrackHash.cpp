/*
 * Hashes the sample rate and channel count ahead of the decoded 16-bit samples, so identical
 * sample data at another rate or channel count is hashed from different input.
 */
#include "music/TrackHash.h"

#include "platform/audio/DecodedTrack.h"
#include "platform/audio/SoftSound.h"
#include "platform/system/Hasher.h"

std::optional<std::uint64_t> TrackHash::of(int softSoundHandle) {
    const auto track = platform::SoftSound::track(softSoundHandle);
    if (!track) return std::nullopt;
    platform::Hasher hasher;
    const std::int32_t format[] = {track->sampleRate, track->channels};
    hasher.add(format, sizeof format);
    hasher.add(track->samples.data(), track->samples.size() * sizeof(std::int16_t));
    return hasher.digest();
}
