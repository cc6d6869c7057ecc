#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/GraphTime.h"
#include "platform/audio/OutputChoice.h"
#include "platform/audio/OutputClock.h"

using platform::AudioMixer;
using platform::GraphTime;
using platform::Output;
using platform::OutputClock;

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kAt = 1'000'000 * kMs;  // when the report was made

}  // namespace

// The frame leaving the device, from a PipeWire stream's report: the frames handed in, less
// what the stream still holds, the cycle being played and the device's delay, run on with the
// clock for at most a cycle.
TEST(GraphTimeTest, HeardFrameFromTheStreamsReport) {
    struct Case {
        const char* what;
        GraphTime report;
        std::int64_t written;
        int rate;
        std::int64_t now;
        std::optional<std::int64_t> heard;
    };
    const GraphTime plain{kAt, 1, 48000, 1024, 0, 0, 0};
    auto with = [&](auto change) {
        GraphTime report = plain;
        change(report);
        return report;
    };
    const Case cases[] = {
        {"at the report, the cycle's frames are yet to be heard", plain, 10240, 48000, kAt, 9216},
        {"half a cycle on", plain, 10240, 48000, kAt + 10'666'667, 9728},
        {"no further than a cycle on: a server that stopped holds", plain, 10240, 48000,
         kAt + 1000 * kMs, 10240},
        {"a clock read before the report counts no time", plain, 10240, 48000, kAt - 5 * kMs, 9216},
        {"queued, buffered and the device's delay are still to come", with([](GraphTime& r) {
             r.queued = 100;
             r.buffered = 32;
             r.delay = 480;
         }),
         10240, 48000, kAt, 10240 - 100 - 32 - 480 - 1024},
        {"a 48 kHz graph's cycle in a 44.1 kHz stream's frames", plain, 10240, 44100, kAt,
         10240 - 940},
        {"a 44.1 kHz stream a second on is 44100 frames on, whatever the graph's rate",
         with([](GraphTime& r) { r.at += 1000 * kMs; }), 10240 + 44100, 44100, kAt + 1000 * kMs,
         10240 + 44100 - 940},
        {"the first frames not yet heard", plain, 512, 48000, kAt, -512},
        {"ten hours in", plain, 36000LL * 48000, 48000, kAt + 5 * kMs,
         36000LL * 48000 - 1024 + 240},
        {"no report yet", with([](GraphTime& r) { r.at = 0; }), 10240, 48000, kAt, std::nullopt},
        {"the cycle not known yet", with([](GraphTime& r) { r.cycle = 0; }), 10240, 48000, kAt,
         std::nullopt},
        {"no rate", with([](GraphTime& r) { r.tickDenom = 0; }), 10240, 48000, kAt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.report.heardFrame(c.written, c.rate, c.now), c.heard) << c.what;
}

namespace {

using Clock = std::chrono::steady_clock;

// A mixer at 1000 frames a second playing one long silent sound from frame 0, so its
// position is the heard frame itself.
struct ClockFixture {
    static constexpr int kRate = 1000;
    AudioMixer mixer{kRate, false};
    Clock::time_point start = Clock::now();
    OutputClock clock{mixer, kRate, start};

    ClockFixture() {
        auto track = std::make_shared<platform::DecodedTrack>();
        track->sampleRate = kRate;
        track->channels = 1;
        track->samples.assign(1'000'000, 0);
        mixer.add(1, track);
        mixer.play(1, start);
    }
    Clock::time_point at(int ms) const { return start + std::chrono::milliseconds(ms); }
    // The server's stream took `frames` more of the mixer's frames.
    void streamTakes(int frames, int ms) {
        std::vector<float> stereo(2 * frames);
        mixer.render(stereo.data(), frames, at(ms));
    }
};

}  // namespace

// Streams that come and go: while one plays its own count says what is heard; between them
// the clock does, the frames it counts rendered into the void, so the next stream starts
// where the listener is; and the position never goes back.
TEST(OutputClockTest, HeardFrameAcrossStreamsThatComeAndGo) {
    ClockFixture f;
    enum Step { Heard, Follow, Lose, Takes };
    struct Action {
        Step step;
        int ms;
        std::optional<std::int64_t> streamFrame;  // Heard: the stream's frame; Takes: frames
        std::int64_t heard;                       // Heard: what it gives and the mixer tells
    };
    const Action actions[] = {
        {Heard, 250, std::nullopt, 250},  // no stream yet: the clock, rendered into the void
        {Follow, 300, std::nullopt, 0},   // the stream takes the mixer's frame 300 on
        {Takes, 300, 100, 0},
        {Heard, 310, std::nullopt, 300},  // the stream cannot tell yet: the position holds
        {Heard, 320, -40, 300},           // its first frame not heard yet: holds, never back
        {Takes, 320, 100, 0},
        {Heard, 340, 30, 330},
        {Heard, 350, 20, 330},  // a report a little behind the last does not go back
        {Heard, 380, 80, 380},
        {Lose, 400, std::nullopt, 0},  // the server went: the clock from the last known
        {Heard, 500, std::nullopt, 500},
        {Heard, 900, std::nullopt, 900},
        {Follow, 1000, std::nullopt, 0},  // a new server: its stream starts at frame 1000
        {Takes, 1000, 50, 0},
        {Heard, 1020, 10, 1010},
    };
    for (const Action& a : actions) {
        switch (a.step) {
        case Heard:
            EXPECT_EQ(f.clock.heard(f.at(a.ms), a.streamFrame), a.heard) << "at " << a.ms;
            EXPECT_EQ(f.mixer.position(1, f.at(a.ms)), a.heard) << "the mixer, at " << a.ms;
            break;
        case Follow:
            f.clock.follow(f.at(a.ms));
            // The void took every frame the clock counted before the stream takes over.
            EXPECT_EQ(f.mixer.renderedFrames(), a.ms) << "at " << a.ms;
            break;
        case Lose:
            f.clock.lose(f.at(a.ms));
            break;
        case Takes:
            f.streamTakes(static_cast<int>(*a.streamFrame), a.ms);
            break;
        }
    }
}

// A stream lost before it was ever heard: the time it was waited for still went by.
TEST(OutputClockTest, AStreamLostBeforeItWasHeardLeavesTheClockRunning) {
    ClockFixture f;
    f.clock.follow(f.at(100));
    f.streamTakes(200, 100);
    EXPECT_EQ(f.clock.heard(f.at(150), std::nullopt), 100);
    f.clock.lose(f.at(400));
    EXPECT_EQ(f.clock.heard(f.at(500), std::nullopt), 500);
}

// Which outputs are tried, best first: the player's SDL_AUDIODRIVER is obeyed; PipeWire's own
// output only where its socket is and no driver was named; SDL last, always.
TEST(OutputChoiceTest, OutputsTriedForTheDriverNamedAndTheServersThere) {
    struct Case {
        std::string named;
        bool pipeWire;
        std::vector<Output> outputs;
    };
    const Case cases[] = {
        {"", false, {Output::PulseAudio, Output::Sdl}},
        {"", true, {Output::PulseAudio, Output::PipeWire, Output::Sdl}},
        {"pulseaudio", true, {Output::PulseAudio, Output::Sdl}},
        {"pipewire", true, {Output::Sdl}},  // SDL's own PipeWire driver, as named
        {"alsa", true, {Output::Sdl}},
        {"dummy", false, {Output::Sdl}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::outputsToTry(c.named, c.pipeWire), c.outputs)
            << "named \"" << c.named << "\", PipeWire " << c.pipeWire;
}
