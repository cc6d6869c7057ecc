#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"

namespace {

using platform::AudioMixer;
using platform::DecodedTrack;
using Clock = std::chrono::steady_clock;

std::shared_ptr<const DecodedTrack> makeTrack(int rate, int channels,
                                              std::vector<std::int16_t> samples) {
    // Samples are interleaved: a stereo track holds left, right, left, right, so its frame count
    // is half its sample count.
    auto track = std::make_shared<DecodedTrack>();
    track->sampleRate = rate;
    track->channels = channels;
    track->samples = std::move(samples);
    return track;
}

// A mono track whose sample i is i (so rendered values tell which frames were played).
std::shared_ptr<const DecodedTrack> rampTrack(int rate, int frames) {
    std::vector<std::int16_t> samples(frames);
    // The ramp is exact up to 32767; past that the 16-bit value wraps, so frame 32768 holds
    // -32768. Tests that compare rendered values stay among the low frames.
    for (int i = 0; i < frames; ++i) samples[i] = static_cast<std::int16_t>(i);
    return makeTrack(rate, 1, std::move(samples));
}

Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Drives a mixer as the device would: a block every blockFrames / rate seconds.
struct DrivenDevice {
    AudioMixer mixer;
    int blockFrames;
    // A fixed time instead of Clock::now(), so a run gives the same time points on any day.
    Clock::time_point start = Clock::time_point{} + std::chrono::hours(1);
    std::int64_t rendered = 0;
    std::vector<float> block;

    // Two floats a frame, left then right. Inside the initialisers blockFrames means the
    // parameter, not the member.
    DrivenDevice(int rate, int blockFrames)
        : mixer(rate, false), blockFrames(blockFrames), block(2 * blockFrames) {}
    // The time a device frame is due when the device runs from start without a pause: frame 22050
    // at 44100 Hz is start plus 0.5 s.
    Clock::time_point at(std::int64_t deviceFrame) const {
        return start + seconds(double(deviceFrame) / mixer.deviceRate());
    }
    void renderBlock() {
        // The block is stamped with the time of its own first frame, so the count may only grow
        // after the call. At that moment none of this block has been heard.
        mixer.render(block.data(), blockFrames, at(rendered));
        rendered += blockFrames;
    }
};

TEST(AudioMixerPosition, AdvancesAtTheTracksRateOneBlockBehindAndWrapsAtTheLoop) {
    struct Case {
        int trackRate, deviceRate;
    };
    // Equal rates, then a track slower and one faster than the device; in those two a position
    // counted in device frames would be wrong.
    for (Case c : {Case{44100, 44100}, Case{22050, 48000}, Case{48000, 44100}}) {
        SCOPED_TRACE(testing::Message()
                     << c.trackRate << " Hz track on a " << c.deviceRate << " Hz device");
        DrivenDevice device(c.deviceRate, 1024);
        const int trackFrames = c.trackRate;  // a one-second loop
        device.mixer.add(1, rampTrack(c.trackRate, trackFrames));
        device.mixer.play(1, device.at(0));
        EXPECT_EQ(device.mixer.position(1, device.at(0)), 0);
        while (device.rendered < 2.5 * c.deviceRate) device.renderBlock();
        // Heard: everything handed but the last block, then that block drains in real time.
        for (std::int64_t drained : {0, 512, 1024, 5000}) {
            // A block that has run dry adds nothing more: 5000 drained frames count as 1024, since
            // the position may not pass what was handed over.
            std::int64_t heard = device.rendered - 1024 + std::min<std::int64_t>(drained, 1024);
            // At 44100 Hz for both, 108 blocks make 110592 frames. With nothing drained 109568 are
            // heard, which is 2.4845 s, so the position is frame 21368 of the third pass.
            double expected = std::fmod(double(heard) / c.deviceRate, 1.0) * c.trackRate;
            std::int64_t position =
                device.mixer.position(1, device.at(device.rendered + drained - 1024));
            // Stopping near 2.5 s lands in the middle of the loop, so a rounding error of a frame
            // or two cannot jump across the wrap.
            EXPECT_NEAR(position, expected, 2) << "drained " << drained;
            EXPECT_GE(position, 0);
            EXPECT_LT(position, trackFrames);
        }
    }
}

TEST(AudioMixerPosition, NothingPlaysBeforePlayAndStopFreezesThePosition) {
    DrivenDevice device(44100, 1024);
    device.mixer.add(1, rampTrack(44100, 44100));
    device.renderBlock();
    EXPECT_EQ(device.mixer.position(1, device.at(device.rendered)), 0);
    EXPECT_EQ(device.mixer.position(2, device.at(device.rendered)), -1);

    device.mixer.play(1, device.at(device.rendered));
    for (int i = 0; i < 10; ++i) device.renderBlock();
    device.mixer.stop(1, device.at(device.rendered));
    std::int64_t stoppedAt = device.mixer.position(1, device.at(device.rendered));
    EXPECT_NEAR(stoppedAt, 10 * 1024, 1);  // the last block has drained by now
    for (int i = 0; i < 10; ++i) device.renderBlock();
    EXPECT_EQ(device.mixer.position(1, device.at(device.rendered)), stoppedAt);
    EXPECT_EQ(device.block[0], 0.0f);  // and it is no longer heard

    device.mixer.play(1, device.at(device.rendered));  // again from the beginning
    device.renderBlock();
    EXPECT_EQ(device.mixer.position(1, device.at(device.rendered - 1024)), 0);
    EXPECT_EQ(device.block[2 * 5], 5 / 32768.0f);

    // Or from a frame of its own (a replay's viewer coming back to 1x), looping on from there.
    device.mixer.play(1, device.at(device.rendered), 40000);
    device.renderBlock();
    EXPECT_EQ(device.mixer.position(1, device.at(device.rendered - 1024)), 40000);
    EXPECT_EQ(device.block[0], static_cast<std::int16_t>(40000) / 32768.0f);
    for (int i = 0; i < 10; ++i) device.renderBlock();
    EXPECT_NEAR(device.mixer.position(1, device.at(device.rendered)), (40000 + 11 * 1024) % 44100,
                1);
}

TEST(AudioMixerPosition, BlocksAskedForAllAtOnceAreQueuedNotHeard) {
    DrivenDevice device(44100, 1024);
    device.mixer.add(1, rampTrack(44100, 44100));
    device.mixer.play(1, device.at(0));
    // Four blocks are asked for at one instant, as when a device fills its buffer. The 4096 frames
    // then play out in turn: frame 2205 lies in the third block, so the mixer must remember more
    // than the latest one.
    for (int i = 0; i < 4; ++i) device.mixer.render(device.block.data(), 1024, device.at(0));
    EXPECT_EQ(device.mixer.position(1, device.at(0)), 0);
    EXPECT_NEAR(device.mixer.position(1, device.at(441)), 441, 1);
    EXPECT_NEAR(device.mixer.position(1, device.at(2205)), 2205, 1);
}

// A device that tells which frame of the stream is heard (a sound server) is followed
// exactly, whatever its clock does against the system's: here it takes its blocks 160 ppm
// faster than the clock, and after 100 s the clock's estimate would be 16 ms off.
TEST(AudioMixerPosition, FollowsTheFramesTheDeviceSaysAreHeard) {
    DrivenDevice device(44100, 512);
    constexpr std::int64_t kTrackFrames = 22050 * 60;  // a minute, at half the device's rate
    device.mixer.add(1, rampTrack(22050, kTrackFrames));
    for (int i = 0; i < 3; ++i) device.renderBlock();  // the stream ran before the play
    const std::int64_t first = device.mixer.renderedFrames();
    EXPECT_EQ(first, 3 * 512);
    device.mixer.play(1, device.at(device.rendered));
    constexpr double kFast = 1.0 - 160e-6;
    const int blocks = 100 * 44100 / 512;
    for (int i = 0; i < blocks; ++i) {
        device.mixer.render(device.block.data(), 512, device.at(device.rendered * kFast));
        device.rendered += 512;
    }
    const auto now = device.at(device.rendered * kFast);
    const std::int64_t latency = 2048;  // still in the server's and the device's buffers
    device.mixer.deviceHeard(device.rendered - latency);
    EXPECT_EQ(device.mixer.position(1, now),
              (device.rendered - latency - first) / 2 % kTrackFrames);
    // Never before the sound's first frame, nor past what was handed.
    device.mixer.deviceHeard(first - 100);
    EXPECT_EQ(device.mixer.position(1, now), 0);
    device.mixer.deviceHeard(device.rendered + 5000);
    EXPECT_EQ(device.mixer.position(1, now), (device.rendered - first) / 2 % kTrackFrames);
    // Stopped, it keeps the heard frame of the stop.
    device.mixer.deviceHeard(device.rendered - latency);
    device.mixer.stop(1, now);
    device.mixer.deviceHeard(device.rendered + 44100);
    EXPECT_EQ(device.mixer.position(1, now),
              (device.rendered - latency - first) / 2 % kTrackFrames);
}

TEST(AudioMixerPosition, WithoutADeviceFollowsTheClockFromPlay) {
    // With true as the second argument the position comes from the time since play alone; render
    // is never called here.
    AudioMixer mixer(44100, true);
    mixer.add(1, rampTrack(22050, 22050));
    Clock::time_point start = Clock::now();
    mixer.play(1, start);
    EXPECT_EQ(mixer.position(1, start), 0);
    EXPECT_EQ(mixer.position(1, start + seconds(0.5)), 11025);
    // 1.25 s is 27562.5 frames; less one loop of 22050 that leaves 5512.5, cut down to 5512.
    EXPECT_EQ(mixer.position(1, start + seconds(1.25)), 5512);  // looped once
    // Two seconds are exactly two loops, so the position is held at 0.
    mixer.stop(1, start + seconds(2.0));
    EXPECT_EQ(mixer.position(1, start + seconds(9.0)), 0);
}

TEST(AudioMixerRender, ResamplesLinearlyAcrossTheLoopAndFeedsMonoToBothSides) {
    // A 300-frame mono loop at half the device's rate: every other device frame falls
    // halfway between two track frames, the last one between the end and the start.
    DrivenDevice device(44100, 1024);
    device.mixer.add(1, rampTrack(22050, 300));
    device.mixer.play(1, device.at(0));
    device.renderBlock();
    // Scales the left side back to sample units, so it compares directly with the ramp.
    auto left = [&](int frame) { return device.block[2 * frame] * 32768.0f; };
    for (int frame = 0; frame < 1024; ++frame) {
        ASSERT_EQ(device.block[2 * frame], device.block[2 * frame + 1]) << frame;
        // One loop lasts 600 device frames. Frame 599 lies between track frames 299 and 0, so it
        // expects 149.5; frame 600 is back at 0.
        float a = float(frame / 2 % 300);
        float b = float((frame / 2 + 1) % 300);
        float expected = frame % 2 == 0 ? a : (a + b) / 2;
        ASSERT_NEAR(left(frame), expected, 1e-2) << frame;
    }
}

TEST(AudioMixerRender, StereoKeepsItsSidesAndSoundsAddUpToFullScale) {
    DrivenDevice device(48000, 256);
    std::vector<std::int16_t> sides;
    for (int i = 0; i < 1000; ++i)
        sides.insert(sides.end(), {std::int16_t(20000), std::int16_t(-20000)});
    device.mixer.add(1, makeTrack(48000, 2, sides));
    device.mixer.add(2, makeTrack(48000, 2, sides));
    device.mixer.play(1, device.at(0));
    device.renderBlock();
    EXPECT_FLOAT_EQ(device.block[0], 20000 / 32768.0f);
    EXPECT_FLOAT_EQ(device.block[1], -20000 / 32768.0f);
    // The first sound is still playing, so both now add up to 40000 / 32768, about 1.22, which
    // must stop at 1.0.
    device.mixer.play(2, device.at(device.rendered));
    device.renderBlock();
    EXPECT_EQ(device.block[0], 1.0f);  // clipped, not wrapped
    EXPECT_EQ(device.block[1], -1.0f);
}

// The real device (SDL's dummy driver under ctest), or none at all: positions move either way.
TEST(SoundPlayback, RefusesInvalidHandles) {
    using platform::Sound;
    EXPECT_EQ(Sound::createFromSoftSound(-1, 3), -1);
    EXPECT_EQ(Sound::playLooping(-1), -1);
    EXPECT_EQ(Sound::stop(-1), -1);
    EXPECT_EQ(Sound::position(-1), -1);
    EXPECT_EQ(Sound::release(-1), -1);
}

TEST(SoundPlayback, PlaysInRealTimeLoopsAndOutlivesItsSoftSound) {
    using platform::SoftSound;
    using platform::Sound;
    constexpr int kRate = 22050;
    constexpr int kLoopFrames = kRate / 2;  // half a second
    int soft = SoftSound::createFromSamples(kRate, 1, steadySine(kRate, kLoopFrames, {440}));
    int sound = Sound::createFromSoftSound(soft, 3);
    ASSERT_GE(sound, 0);
    const char* driverVariable = std::getenv("SDL_AUDIODRIVER");
    // getenv gives null when the variable is unset, and a std::string must not be built from null.
    const std::string driver = driverVariable ? driverVariable : "";
    if (driver == "dummy") {
        EXPECT_TRUE(platform::AudioDevice::instance().hasDevice());
    } else if (driver == "kestrava-no-such-driver") {
        EXPECT_FALSE(platform::AudioDevice::instance().hasDevice());
    }

    auto started = Clock::now();
    ASSERT_EQ(Sound::playLooping(sound), 0);
    // Starting must not wait for the sound to be played.
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(50));
    SoftSound::release(soft);  // the sound keeps its samples

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The elapsed time is read just before the position, so the position may be slightly ahead; 10
    // frames allow about 0.45 ms. The 0.3 s sleep ends before the first wrap at 0.5 s, so no
    // modulo is needed.
    double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    std::int64_t position = Sound::position(sound);
    // Behind real time by at most the device's buffering (and a busy machine's hiccups).
    EXPECT_LE(position, elapsed * kRate + 10);
    EXPECT_GE(position, (elapsed - 0.2) * kRate);

    // Over the next 0.7 s the position moves forward, except once when the loop wraps.
    int wraps = 0;
    std::int64_t previous = position;
    for (int i = 0; i < 35; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::int64_t now = Sound::position(sound);
        ASSERT_GE(now, 0);
        ASSERT_LT(now, kLoopFrames);
        if (now < previous) ++wraps;
        previous = now;
    }
    // The polling runs from about 0.3 s to 1.0 s. It crosses the loop end at 0.5 s and may just
    // reach the one at 1.0 s, hence one or two wraps.
    EXPECT_GE(wraps, 1);
    EXPECT_LE(wraps, 2);

    EXPECT_EQ(Sound::stop(sound), 0);
    std::int64_t stopped = Sound::position(sound);
    // 60 ms would be 1323 frames if the sound were still moving.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(Sound::position(sound), stopped);
    EXPECT_EQ(Sound::release(sound), 0);
    EXPECT_EQ(Sound::position(sound), -1);
    EXPECT_EQ(Sound::playLooping(sound), -1);
}

}  // namespace
