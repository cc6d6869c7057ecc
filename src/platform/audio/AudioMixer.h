#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/DecodedTrack.h"

namespace platform {

// Mixes looping sounds into a stereo float stream at the device's rate and tells which
// frame of its own track the listener hears at a given moment. Knows nothing of the
// device itself, so it runs the same with a driver, without one, and in tests.
class AudioMixer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // `silent`: there is no device and nothing calls render(); a playing sound's
    // position then follows the clock from the moment it started.
    AudioMixer(int deviceRate, bool silent);

    // A null track makes a sound that waits for its samples: its position is 0 and it does
    // not play until attach() gives them.
    void add(int id, std::shared_ptr<const DecodedTrack> track);
    bool attach(int id, std::shared_ptr<const DecodedTrack> track);  // false: unknown or has one
    // Hands back the samples, so the caller can free them outside the audio lock.
    std::shared_ptr<const DecodedTrack> remove(int id);
    // From track frame `from` (0: the beginning), looping; false without samples.
    bool play(int id, TimePoint now, std::int64_t from = 0);
    bool stop(int id, TimePoint now);  // keeps the position where it stopped
    // The frame of the sound's track heard at `now`; -1 for an unknown id.
    std::int64_t position(int id, TimePoint now) const;

    // Fills `frames` stereo frames (left, right) with the playing sounds, handed to the
    // device at `now`. Until the next call, these frames are the ones not yet heard.
    void render(float* stereo, int frames, TimePoint now);
    // Frames rendered since the mixer began: the index of the next frame of the stream.
    std::int64_t renderedFrames() const { return renderedFrames_; }
    // How far into that stream the listener is, when the device can tell (its own clock,
    // its latency included); without it, positions are estimated from the clock.
    void deviceHeard(std::optional<std::int64_t> streamFrame) { deviceHeard_ = streamFrame; }

    int deviceRate() const { return deviceRate_; }
    int voiceCount() const { return static_cast<int>(voices_.size()); }

private:
    struct Voice {
        int id = 0;
        std::shared_ptr<const DecodedTrack> track;
        bool playing = false;
        std::int64_t handedFrames = 0;  // device frames rendered since play
        std::int64_t stoppedAt = 0;     // heard device frames when stopped
        std::int64_t fromFrame = 0;     // the track frame play began at
        TimePoint startedAt{};          // when play was asked for
        TimePoint firstHandedAt{};      // when its first frames went to the device
        std::int64_t firstFrame = 0;    // the stream's frame that carried its first
    };

    Voice* find(int id);
    const Voice* find(int id) const;
    std::int64_t heardFrames(const Voice& voice, TimePoint now) const;
    void mixVoice(Voice& voice, float* stereo, int frames, TimePoint now) const;

    int deviceRate_;
    bool silent_;
    std::vector<Voice> voices_;
    TimePoint lastRenderAt_{};
    int lastRenderFrames_ = 0;
    std::int64_t renderedFrames_ = 0;
    std::optional<std::int64_t> deviceHeard_;
};

}  // namespace platform
