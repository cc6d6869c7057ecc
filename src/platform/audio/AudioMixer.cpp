/*
 * Mixes looping tracks into one float stereo stream and works out how much of each has been heard.
 * A voice must have a track before it can play; from then on each render() call adds its next
 * frames and advances its count of handed frames. heardFrames() turns that count, the render times
 * or the device's own report into frames heard, and position() converts these to track frames.
 * Nothing here locks, so a caller whose render() runs on another thread has to keep the two apart.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>

#include "platform/audio/FrameCount.h"

namespace platform {

AudioMixer::AudioMixer(int deviceRate, bool silent) : deviceRate_(deviceRate), silent_(silent) {}

void AudioMixer::add(int id, std::shared_ptr<const DecodedTrack> track) {
    Voice voice;
    voice.id = id;
    voice.track = std::move(track);
    voices_.push_back(std::move(voice));
}

// Fills an empty voice only: a track already there is never replaced, and a null one is refused.
bool AudioMixer::attach(int id, std::shared_ptr<const DecodedTrack> track) {
    Voice* voice = find(id);
    if (!voice || voice->track || !track) return false;
    voice->track = std::move(track);
    return true;
}

std::shared_ptr<const DecodedTrack> AudioMixer::remove(int id) {
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    if (it == voices_.end()) return nullptr;
    auto track = std::move(it->track);
    voices_.erase(it);
    return track;
}

AudioMixer::Voice* AudioMixer::find(int id) {
    for (Voice& voice : voices_)
        if (voice.id == id) return &voice;
    return nullptr;
}

const AudioMixer::Voice* AudioMixer::find(int id) const {
    return const_cast<AudioMixer*>(this)->find(id);
}

bool AudioMixer::play(int id, TimePoint now, std::int64_t from) {
    Voice* voice = find(id);
    if (!voice || !voice->track) return false;
    voice->playing = true;
    // A negative start becomes 0 and one past the end wraps: 1200 in a track of 1000 frames starts
    // at 200.
    voice->fromFrame = std::max<std::int64_t>(from, 0) % voice->track->frames();
    voice->handedFrames = 0;
    voice->startedAt = now;
    return true;
}

bool AudioMixer::stop(int id, TimePoint now) {
    Voice* voice = find(id);
    if (!voice) return false;
    // Must come before playing is cleared, since heardFrames() returns the old stoppedAt for a
    // voice that is not playing.
    voice->stoppedAt = heardFrames(*voice, now);
    voice->playing = false;
    return true;
}

// Counts device frames since play(), without wrapping at the track's end.
std::int64_t AudioMixer::heardFrames(const Voice& voice, TimePoint now) const {
    if (!voice.playing) return voice.stoppedAt;
    if (silent_) return framesIn(now - voice.startedAt, deviceRate_);
    // Until the first block is mixed, firstFrame and firstHandedAt may still belong to an earlier
    // play.
    if (voice.handedFrames == 0) return 0;
    if (deviceHeard_)
        return std::clamp<std::int64_t>(*deviceHeard_ - voice.firstFrame, 0, voice.handedFrames);
    // The block handed last is what the device plays now; it drains at the device's rate.
    std::int64_t unheard =
        std::max<std::int64_t>(0, lastRenderFrames_ - framesIn(now - lastRenderAt_, deviceRate_));
    // A driver that asks for several blocks at once has queued them, not played them: no
    // more can have been heard than the time since the first of them went out.
    std::int64_t sinceFirstBlock = framesIn(now - voice.firstHandedAt, deviceRate_);
    // Two blocks of 1024 handed together, asked about 10 ms later at 44100: 583 unheard leaves
    // 1465, but the cap gives 441.
    return std::clamp<std::int64_t>(voice.handedFrames - unheard, 0, sinceFirstBlock);
}

std::int64_t AudioMixer::position(int id, TimePoint now) const {
    const Voice* voice = find(id);
    if (!voice) return -1;
    if (!voice->track) return 0;
    const DecodedTrack& track = *voice->track;
    return (heardFrames(*voice, now) * track.sampleRate / deviceRate_ + voice->fromFrame) %
           track.frames();
}

void AudioMixer::mixVoice(Voice& voice, float* stereo, int frames, TimePoint now) const {
    if (voice.handedFrames == 0) {
        voice.firstHandedAt = now;
        voice.firstFrame = renderedFrames_;
    }
    const DecodedTrack& track = *voice.track;
    const std::int64_t trackFrames = track.frames();
    const int channels = track.channels;
    const int right = channels > 1 ? 1 : 0;
    const std::int16_t* samples = track.samples.data();
    constexpr float kFullScale = 1.0f / 32768.0f;
    // Device frame d plays track time d * trackRate / deviceRate, exactly, so the sound never
    // drifts from its position; between two track frames the sample is interpolated linearly.
    for (int j = 0; j < frames; ++j) {
        // A 48000 Hz track on a 44100 Hz device: frame 1 scales to 48000, so index 1 and weight
        // 3900 / 44100.
        std::int64_t scaled = (voice.handedFrames + j) * track.sampleRate;
        std::int64_t index = (scaled / deviceRate_ + voice.fromFrame) % trackFrames;
        // The last frame blends into frame 0, which keeps the loop seamless.
        std::int64_t next = index + 1 == trackFrames ? 0 : index + 1;
        float weight = static_cast<float>(scaled % deviceRate_) / deviceRate_;
        const std::int16_t* a = samples + index * channels;
        const std::int16_t* b = samples + next * channels;
        stereo[2 * j] += (a[0] + (b[0] - a[0]) * weight) * kFullScale;
        stereo[2 * j + 1] += (a[right] + (b[right] - a[right]) * weight) * kFullScale;
    }
    voice.handedFrames += frames;
}

void AudioMixer::render(float* stereo, int frames, TimePoint now) {
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    for (Voice& voice : voices_)
        if (voice.playing) mixVoice(voice, stereo, frames, now);
    // Clamped only after all voices are summed, as the sum can pass full scale.
    for (int i = 0; i < 2 * frames; ++i) stereo[i] = std::clamp(stereo[i], -1.0f, 1.0f);
    lastRenderAt_ = now;
    lastRenderFrames_ = frames;
    // Advanced last, because mixVoice() takes the old value as the block's first frame.
    renderedFrames_ += frames;
}

}  // namespace platform
