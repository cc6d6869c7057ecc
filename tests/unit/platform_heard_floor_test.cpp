#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

#include "platform/audio/HeardFloor.h"

using platform::HeardFloor;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 44100;

Clock::time_point at(double seconds) {
    return Clock::time_point() + std::chrono::hours(1) +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// What a server that counts once a cycle says at `seconds`: every frame of the cycles begun,
// the one in flight included, as if heard already (the sound itself is at kRate * seconds).
double countedByCycle(double seconds, int cycleFrames) {
    return (std::floor(seconds * kRate / cycleFrames) + 1) * cycleFrames;
}

}  // namespace

TEST(HeardFloor, FindsTheSoundUnderReportsAheadOfItByUpToACycle) {
    struct Case {
        const char* server;
        int cycleFrames;  // 0: every report right at its moment
        int lateEvery;    // every this many reports is stamped 5 ms late, as on a busy machine
        double toleranceFrames;
    };
    const Case cases[] = {
        {"exact reports", 0, 0, 1},
        {"exact reports, a few stamped late", 0, 200, 1},
        // A fifth of a cycle at most (the game's own stream asks for cycles of 512 or less).
        {"a cycle of 64 frames", 64, 0, 64 / 5.0},
        {"a cycle of 256 frames", 256, 0, 256 / 5.0},
        {"a cycle of 1024 frames, a few stamped late", 1024, 200, 1024 / 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        HeardFloor floor(kRate);
        std::mt19937 random(26);
        std::uniform_real_distribution<double> spacing(0.005, 0.015);
        double worstAhead = 0, worstBehind = 0;
        int reports = 0;
        for (double t = 0; t < 5.0; t += spacing(random)) {
            const double said = c.cycleFrames ? countedByCycle(t, c.cycleFrames) : kRate * t;
            const bool late = c.lateEvery && ++reports % c.lateEvery == 0;
            const double stamped = late ? t + 0.005 : t;
            floor.report(at(stamped), said);
            if (t < 1.0) continue;  // a window's worth first
            const double now = t + 0.003;
            const auto heard = floor.heardAt(at(now));
            ASSERT_TRUE(heard.has_value());
            const double ahead = static_cast<double>(*heard) - kRate * now;
            worstAhead = std::max(worstAhead, ahead);
            worstBehind = std::min(worstBehind, ahead);
        }
        EXPECT_LE(worstAhead, c.toleranceFrames);
        EXPECT_GE(worstBehind, -c.toleranceFrames);
    }
}

TEST(HeardFloor, ForgetsReportsOlderThanASecondAndAllOnClear) {
    HeardFloor floor(kRate);
    EXPECT_FALSE(floor.heardAt(at(0)).has_value());
    // The server's latency drops by 10 ms: the sound is that much further on from then.
    const double jump = 0.010 * kRate;
    for (int i = 0; i <= 300; ++i) {
        const double t = i * 0.01;
        floor.report(at(t), kRate * t + (t >= 1.0 ? jump : 0.0));
    }
    const auto heard = floor.heardAt(at(3.0));
    ASSERT_TRUE(heard.has_value());
    EXPECT_NEAR(static_cast<double>(*heard), kRate * 3.0 + jump, 1.0);
    floor.clear();
    EXPECT_FALSE(floor.heardAt(at(3.0)).has_value());
}
