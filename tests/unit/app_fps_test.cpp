#include <gtest/gtest.h>

#include <algorithm>

#include "app/Fps.h"
#include "platform/system/Clock.h"

using platform::Clock;

namespace {
class FpsTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::drive(1000); }
    void TearDown() override { Clock::useRealTime(); }

    // One frame whose work takes `workMs`; returns how long the pacer slept.
    int frame(Fps& fps, int workMs) {
        Clock::advance(workMs);
        std::int32_t before = Clock::nowMs();
        fps.wait();
        return Clock::nowMs() - before;
    }
};
}  // namespace

TEST_F(FpsTest, SleepsToHoldSixtyFramesPerSecond) {
    Fps fps;
    EXPECT_EQ(frame(fps, 5), 0);  // nothing to measure against yet
    // Each later frame is due n periods after the oldest recorded one.
    EXPECT_EQ(frame(fps, 5), 16 - 5);
    EXPECT_EQ(frame(fps, 5), 33 - 16 - 5);
    int total = 0;
    for (int i = 0; i < 600; ++i) total += frame(fps, 4) + 4;
    // 600 frames of 1000/60 ms, within a millisecond of rounding.
    EXPECT_NEAR(total, 10000, 17);
}

TEST_F(FpsTest, OverrunIsMadeUpByShorterSleeps) {
    Fps fps;
    for (int i = 0; i < 130; ++i) frame(fps, 2);
    EXPECT_EQ(frame(fps, 50), 0);  // a slow frame gets no sleep
    int caughtUp = 0, framesToCatchUp = 0;
    while (caughtUp < 50 - 17 && framesToCatchUp < 10) {
        caughtUp += 17 - (frame(fps, 2) + 2);
        ++framesToCatchUp;
    }
    EXPECT_LE(framesToCatchUp, 3);
}

// A hiccup (the machine or the process paused once) must not come back: once the frames
// are back on time, none waits more than a period, for as long as the game runs.
TEST_F(FpsTest, OneLateFrameIsForgotten) {
    for (int lateMs : {50, 100, 300}) {
        SCOPED_TRACE(lateMs);
        Fps fps;
        for (int i = 0; i < 200; ++i) frame(fps, 3);
        frame(fps, lateMs);
        // 10 s of frames: the gap from one frame's end to the next's stays within a period.
        int longestGap = 0;
        std::int32_t halfway = 0;
        for (int i = 0; i < 600; ++i) {
            const std::int32_t start = Clock::nowMs();
            frame(fps, 3);
            longestGap = std::max(longestGap, static_cast<int>(Clock::nowMs() - start));
            if (i == 299) halfway = Clock::nowMs();
        }
        EXPECT_LE(longestGap, 17);
        // And still paced, not spinning: the last 300 frames take 5 s.
        EXPECT_NEAR(Clock::nowMs() - halfway, 5000, 17);
    }
}

TEST_F(FpsTest, AverageAppearsAtFrame120AndChangesEverySixtyFrames) {
    Fps fps;
    for (int i = 0; i < 119; ++i) frame(fps, 1);
    EXPECT_EQ(fps.getAverage(), 0.0f);
    frame(fps, 1);
    EXPECT_NEAR(fps.getAverage(), 60.0f, 0.3f);
    // Slow every frame down to 25 ms; the shown value waits for the next 60-frame mark.
    for (int i = 0; i < 59; ++i) frame(fps, 25);
    EXPECT_NEAR(fps.getAverage(), 60.0f, 0.3f);
    frame(fps, 25);
    EXPECT_LT(fps.getAverage(), 55.0f);
}

TEST(FpsText, ShowsOneDecimalWithLeadingZero) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{9.5f, "09.5fps"}, {60.0f, "60.0fps"}, {120.0f, "120.0fps"}, {59.9f, "59.9fps"}};
    for (const auto& c : cases) EXPECT_EQ(Fps::text(c.value), c.text);
}
