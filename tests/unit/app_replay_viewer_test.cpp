#include <gtest/gtest.h>

#include <string>

#include "GameRunSupport.h"
#include "GameTestSupport.h"
#include "HeadlessPlatform.h"
#include "OwnProcess.h"
#include "app/replay/Replay.h"
#include "app/replay/ReplayPlayer.h"
#include "app/replay/ReplayViewer.h"
#include "music/Music.h"
#include "platform/audio/Sound.h"
#include "platform/input/KeyCode.h"
#include "platform/input/KeyboardDevice.h"
#include "platform/system/Clock.h"

using namespace platform;

// The committed four-stage replay watched through the viewer with scripted keys: each
// shown frame runs as many game frames as the speed says, none while paused, a whole stage
// for Page Down, and the recording's checks still all match.
TEST(ReplayViewer, KeysPauseSpeedUpAndSkipWhileTheChecksStillRun) {
    inProcessOfItsOwn([] {
        // Driving is for the whole process and must come before its first sound.
        ASSERT_TRUE(Sound::driveByFrames());
        ASSERT_TRUE(ensureHeadlessPlatform());
        useGameFolder();
        Clock::drive(0);
        std::string reason;
        auto replay = Replay::load(
            std::string(KESTRAVA_SOURCE_DIR) + "/tests/fixtures/replay/bot-four-stages.kreplay",
            reason);
        ASSERT_TRUE(replay) << reason;
        const int frameCount = replay->frameCount;
        const auto checks = replay->checks;
        Music::getInstance().useTrack(std::string(KESTRAVA_SOURCE_DIR) +
                                      "/PlayList/01 Neon Kestrel.mp3");
        ReplayPlayer player(std::move(*replay), 0);
        ReplayViewer viewer(player);
        GameRun run;
        run.beforeLoop = [] { Sound::advanceFrame(); };
        run.looper->setSession(&viewer);

        // One shown frame with `key` held from its start (a new press), then released.
        auto shownFrameWith = [&](int key) {
            KeyboardDevice::setHeadlessKey(key, true);
            const int before = player.framesPlayed();
            run.frame();
            KeyboardDevice::setHeadlessKey(key, false);
            return player.framesPlayed() - before;
        };
        auto shownFrame = [&] {
            const int before = player.framesPlayed();
            run.frame();
            return player.framesPlayed() - before;
        };

        EXPECT_EQ(shownFrame(), 1);
        EXPECT_EQ(viewer.overlay(), "0:00.0  stage 1  1x");
        // Right cycles the speeds, then back to 1x; a key held down counts once.
        for (int speed : {2, 4, 8}) {
            EXPECT_EQ(shownFrameWith(KeyRight), speed);
            EXPECT_EQ(shownFrame(), speed);
        }
        EXPECT_EQ(viewer.overlay(), "0:00.5  stage 1  8x");
        EXPECT_EQ(shownFrameWith(KeyRight), 1);

        EXPECT_EQ(shownFrameWith(KeySpace), 0);
        EXPECT_EQ(shownFrame(), 0);
        EXPECT_TRUE(viewer.isPaused());
        EXPECT_EQ(viewer.overlay(), "0:00.5  stage 1  1x  paused");
        EXPECT_EQ(shownFrameWith(KeySpace), 1);

        // Page Down, even paused, runs on (a stretch a shown frame) to the first frame of stage
        // 2: the frame after the recording's check at the end of stage 1.
        shownFrame();
        shownFrameWith(KeySpace);
        int stageOneEnd = 0;
        for (const auto& check : checks)
            if (check.stage == 1) stageOneEnd = check.frame;
        EXPECT_EQ(shownFrameWith(KeyPageDown), ReplayViewer::kSkipFramesPerShown);
        for (int i = 0; i < 10 && viewer.isSkipping(); ++i) shownFrame();
        EXPECT_EQ(player.framesPlayed(), stageOneEnd);
        EXPECT_EQ(viewer.overlay(), "0:23.4  stage 2  1x  paused");  // frame 1404
        EXPECT_EQ(shownFrame(), 0);

        // The rest at 8x, to the recorded result.
        shownFrameWith(KeySpace);
        for (int i = 0; i < 3; ++i) {
            shownFrameWith(KeyRight);
            shownFrame();
        }
        EXPECT_EQ(viewer.speed(), 8);
        for (int i = 0; i < frameCount && !player.hasEnded(); ++i) shownFrame();
        EXPECT_EQ(player.framesPlayed(), frameCount);
        EXPECT_EQ(player.verdict(), "the game matches the recording (" +
                                        std::to_string(checks.size()) + " of " +
                                        std::to_string(checks.size()) + " checks)");
        KeyboardDevice::releaseAllHeadlessKeys();
        Clock::useRealTime();
    });
}
