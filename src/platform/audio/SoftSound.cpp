#include "platform/audio/SoftSound.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "platform/audio/DecodedTrack.h"
#include "platform/audio/FftMagnitudes.h"
#include "platform/audio/Mp3Decoder.h"
#include "platform/system/ProgramName.h"

namespace platform {

namespace {

// Handles are never reused, so a stale handle can not reach a later track.
struct SoftSoundTable {
    std::unordered_map<int, std::shared_ptr<const DecodedTrack>> tracks;
    int nextHandle = 1;

    int add(std::shared_ptr<const DecodedTrack> track) {
        int handle = nextHandle++;
        tracks.emplace(handle, std::move(track));
        return handle;
    }
    const DecodedTrack* find(int handle) const {
        auto it = tracks.find(handle);
        return it == tracks.end() ? nullptr : it->second.get();
    }
};

SoftSoundTable& table() {
    static SoftSoundTable instance;
    return instance;
}

// The transform size for a request, shortened near the end of the track; 0 when the
// request cannot be met.
int windowSize(const DecodedTrack& track, int channel, std::int64_t firstSample, int sampleCount) {
    if (channel < -1 || channel >= track.channels) return 0;
    if (!FftMagnitudes::isValidSize(sampleCount)) return 0;
    if (firstSample < 0 || firstSample >= track.frames()) return 0;
    const std::int64_t remaining = track.frames() - firstSample;
    int n = sampleCount;
    while (n > remaining) n /= 2;
    return n < FftMagnitudes::kMinSize ? 0 : n;
}

}  // namespace

int SoftSound::load(const std::string& path) {
    Mp3Decoder::Result result = Mp3Decoder::decodeFile(path);
    if (!result.track) {
        std::fprintf(stderr, "%s: cannot use track \"%s\": %s\n", ProgramName::get(), path.c_str(),
                     result.error.c_str());
        return -1;
    }
    if (!result.damage.empty())
        std::fprintf(stderr, "%s: track \"%s\" is %s\n", ProgramName::get(), path.c_str(), result.damage.c_str());
    return table().add(std::move(result.track));
}

int SoftSound::createFromSamples(int sampleRate, int channels, std::vector<std::int16_t> samples) {
    if (sampleRate <= 0 || channels < 1 || channels > 2 || samples.size() % channels != 0) return -1;
    auto track = std::make_shared<DecodedTrack>();
    track->sampleRate = sampleRate;
    track->channels = channels;
    track->samples = std::move(samples);
    if (track->frames() < Mp3Decoder::kMinFrames) return -1;
    return table().add(std::move(track));
}

int SoftSound::release(int handle) { return table().tracks.erase(handle) == 1 ? 0 : -1; }

int SoftSound::getFormat(int handle, int* sampleRate, int* channels, std::int64_t* frames) {
    const DecodedTrack* track = table().find(handle);
    if (!track) return -1;
    if (sampleRate) *sampleRate = track->sampleRate;
    if (channels) *channels = track->channels;
    if (frames) *frames = track->frames();
    return 0;
}

std::int64_t SoftSound::memoryBytes(int handle) {
    const DecodedTrack* track = table().find(handle);
    if (!track) return -1;
    return static_cast<std::int64_t>(track->samples.capacity() * sizeof(std::int16_t));
}

int SoftSound::spectrum(int handle, int channel, std::int64_t firstSample, int sampleCount,
                        float* out, int outLength) {
    const DecodedTrack* track = table().find(handle);
    if (!track || !out || outLength <= 0) return -1;
    const int n = windowSize(*track, channel, firstSample, sampleCount);
    if (n == 0) {
        std::fill(out, out + outLength, 0.0f);
        return -1;
    }
    // Every entry gets a bin, so the output needs no zeros first.
    FftMagnitudes& fft = FftMagnitudes::forSize(n);
    fft.loadSamples(track->samples.data() + firstSample * track->channels, track->channels, channel);
    fft.transform();
    fft.spread(out, outLength);
    return 0;
}

std::shared_ptr<const DecodedTrack> SoftSound::track(int handle) {
    auto it = table().tracks.find(handle);
    return it == table().tracks.end() ? nullptr : it->second;
}

}  // namespace platform
