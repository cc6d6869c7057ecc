#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "GameRunSupport.h"
#include "GameTestSupport.h"
#include "HeadlessPlatform.h"
#include "OwnProcess.h"
#include "app/replay/ReplayFrameReader.h"
#include "app/replay/ReplayFrameWriter.h"
#include "app/replay/ReplayPlayer.h"
#include "app/replay/ReplayRecorder.h"
#include "music/Music.h"
#include "music/SoundWave.h"
#include "platform/audio/Sound.h"
#include "platform/input/KeyCode.h"
#include "platform/input/KeyboardDevice.h"
#include "platform/system/Clock.h"
#include "platform/system/Random.h"
#include "resource/Image.h"

using namespace platform;

namespace {

// Whole games through the real Looper on a real track, its position driven one frame's worth
// per frame, as kestrava-sim plays them.
class ReplayGameTest : public ::testing::Test {
protected:
    // In the test's own process: driving is for the whole process and must come before its
    // first sound, and the tests after it need the device.
    void start() {
        ASSERT_TRUE(Sound::driveByFrames());
        ASSERT_TRUE(ensureHeadlessPlatform());
        useGameFolder();
        ASSERT_GE(Image::getInstance().getBoss(), 0);
        Clock::drive(0);
        Random::seed(3);
        // The shortest game: the boss takes every life in its first stage.
        Music::getInstance().useTrack(std::string(KESTRAVA_SOURCE_DIR) +
                                      "/PlayList/03 Overdrive Bloom.mp3");
    }
    void TearDown() override {
        KeyboardDevice::releaseAllHeadlessKeys();
        Clock::useRealTime();
    }

    static void drive(GameRun& run) {
        run.beforeLoop = [] { Sound::advanceFrame(); };
    }

    // Plays `replay` in a new Looper until it ends (or stops at its first mismatch).
    static std::string playBack(const Replay& replay, bool stopAtMismatch = false) {
        ReplayPlayer player(replay, 0);
        GameRun run;
        drive(run);
        run.looper->setSession(&player);
        for (int i = 0; i <= replay.frameCount && !player.hasEnded(); ++i) {
            run.frame();
            if (stopAtMismatch && !player.matches()) break;
        }
        return player.verdict();
    }
};

// The recording with the Left arrow held from `from` on.
Replay withLeftHeldFrom(const Replay& replay, int from) {
    Replay changed = replay;
    ReplayFrameReader reader(replay.frames);
    ReplayFrameWriter writer;
    ReplayFrame frame;
    for (int n = 1; reader.next(frame); ++n) {
        ReplayFrame edited = frame;
        if (n >= from) edited.keys[KeyLeft] = 1;
        writer.add(edited);
    }
    changed.frames = writer.finish();
    return changed;
}

}  // namespace

TEST_F(ReplayGameTest, ARecordedGamePlaysBackTheSameAndAnAlteredOneIsCaughtInItsStage) {
    inProcessOfItsOwn([&] {
        start();
        if (HasFatalFailure()) return;
        // What an earlier game left: rise counters at the trigger value of a fresh bullet group,
        // so the first fighting frame fires from every band. The recording must carry that.
        const std::vector<float> quiet(SoundWave::SPECTRUM_SIZE, 0.0f);
        const std::vector<std::int32_t> rising(SoundWave::SPECTRUM_SIZE, 15);
        SoundWave::setState(quiet, quiet, rising);
        std::optional<Replay> recorded;
        ReplayRecorder::Outcome outcome;
        ReplayRecorder recorder([&](const Replay& replay, const ReplayRecorder::Outcome& result) {
            recorded = replay;
            outcome = result;
        });
        {
            GameRun game;
            drive(game);
            game.looper->setSession(&recorder);
            game.startFirstTrack();
            KeyboardDevice::setHeadlessKey(KeyZ, true);
            for (int i = 0; i < 3000 && !recorded; ++i) game.frame();
        }
        ASSERT_TRUE(recorded) << "the game did not end";
        EXPECT_EQ(recorded->trackName, "03 Overdrive Bloom.mp3");
        EXPECT_EQ(outcome.stageReached, 0);
        EXPECT_FALSE(outcome.perfect);
        EXPECT_TRUE(std::any_of(recorded->start.riseCount.begin(), recorded->start.riseCount.end(),
                                [](int count) { return count != 0; }))
            << "the earlier game's spectrum was carried over";
        ASSERT_FALSE(recorded->checks.empty());
        EXPECT_EQ(recorded->checks.back().frame, recorded->frameCount);

        // Played back in a process whose leftovers are now the recorded game's.
        std::string reason;
        const auto decoded = Replay::decode(recorded->encode(), reason);
        ASSERT_TRUE(decoded) << reason;
        // Replays made before the once-a-second checks hold only the game's last check (here
        // its only stage end): they play just as well, and a difference is still caught.
        Replay endOnly = *decoded;
        endOnly.checks = {decoded->checks.back()};
        const Replay* schedules[] = {&*decoded, &endOnly};
        for (const Replay* replay : schedules) {
            const std::string checks = std::to_string(replay->checks.size());
            EXPECT_EQ(playBack(*replay),
                      "the game matches the recording (" + checks + " of " + checks + " checks)");

            // Made by another version, too: the verdict names it as the likely cause.
            Replay altered = withLeftHeldFrom(*replay, 300);
            altered.gameVersion = "0.9.0";
            const std::string verdict = playBack(altered, true);
            EXPECT_EQ(verdict.rfind("the game differs from the recording in stage 1 (frame ", 0),
                      0u)
                << checks << " checks: " << verdict;
            EXPECT_TRUE(verdict.ends_with("); it was recorded by Kestrava 0.9.0")) << verdict;
        }
    });
}
