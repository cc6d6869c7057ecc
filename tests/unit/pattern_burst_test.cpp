/*
 * Checks the burst routines bullet by bullet: rings, sine fans, half-circle fans, scattered shots
 * and swinging shots. Each test prepares the sound analysis so that all five bands fire, ages a
 * bullet group to the frame it needs, runs one routine and compares the bullets with angles and
 * speeds worked out here. Bullets are expected band by band and in index order within a band, so a
 * test finds them by their place in the list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PatternTestSupport.h"

using namespace platform;

namespace {
// The boss stands at (640, -100); the player is moved to (820, 768), off the boss's axis,
// so a mirrored or shifted offset shows.
class BurstTest : public PatternTest {
protected:
    void SetUp() override {
        // The base class has to set up the player before it can be moved. A failed assertion here
        // also keeps the test body from running with a wrong aim.
        PatternTest::SetUp();
        movePlayer(KeyRight, 20);
        ASSERT_EQ(player.getX(), 820.0f);
        ASSERT_EQ(player.getY(), 768.0f);
    }
    // What the boss aims at, worked out in double precision.
    double aim() const { return std::atan2(768.0 + 100.0, 820.0 - 640.0); }

    // Every band fires once (level 15, every counter 0).
    Shot allBandsFire(int routine) {
        // The analysis has to come before the run, which reads the counters it leaves. The trigger
        // is 15 less the group's level, so at level 15 it is 0, which the counters match after
        // silence.
        analyseSilence();
        Shot shot = groupAfter(kLevel15);
        pattern.run(routine, &enemies, player, &shot, music);
        return shot;
    }
    static std::string at(int band, int j) {
        return "band " + std::to_string(band) + ", bullet " + std::to_string(j);
    }
};
constexpr double kPiD = 3.14159265358979;
}  // namespace

TEST_F(BurstTest, RingsOfThirtyFromEveryBand) {
    const Shot shot = allBandsFire(Pattern::AimedRings);
    const auto bullets = bulletsOf(shot);
    ASSERT_EQ(bullets.size(), 150u);
    // Bullet j of band k is number k * 30 + j. The first of each ring flies at the player and the
    // others follow in steps of 12 degrees.
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 30; ++j)
            expectMade(*bullets[static_cast<std::size_t>(k * 30 + j)],
                       {640, -100, static_cast<float>(aim() + j * 2 * kPiD / 30), 3, 0, k, 0},
                       at(k, j));
}

TEST_F(BurstTest, RingStartsStraightAtAPlayerBelowTheBoss) {
    // Undoes the move made in SetUp, which puts the player straight below the boss, where the aim
    // is exactly a quarter turn.
    movePlayer(KeyLeft, 20);
    const Shot shot = allBandsFire(Pattern::AimedRings);
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(bulletsOf(shot)[static_cast<std::size_t>(k * 30)]->getAngle(), kPi / 2);
}

TEST_F(BurstTest, SevenWaySineFansWidenAndSlowWithTheBand) {
    const struct {
        double divisor;
        float speed;
        double outermost;  // offset of j = +-3, as published
    } fans[] = {{450, 4, 0.2631},
                {360, 3.5f, 0.3288},
                {270, 3, 0.4383},
                {180, 2.5f, 0.6568},
                {90, 2, 1.3063}};
    const Shot shot = allBandsFire(Pattern::SineFans);
    const auto bullets = bulletsOf(shot);
    ASSERT_EQ(bullets.size(), 35u);
    for (int k = 0; k < 5; ++k) {
        for (int j = -3; j <= 3; ++j) {
            // Adding 3 turns j, which runs from -3 to 3, into a place from 0 to 6 within the
            // band's seven bullets.
            const Bullet& b = *bullets[static_cast<std::size_t>(k * 7 + j + 3)];
            // For band 0 and j = 3 this is 2 * pi * sin(6 * pi / 450), about 0.2631, the figure in
            // the table.
            const double offset = 2 * kPiD * std::sin(2 * kPiD / fans[k].divisor * j);
            expectMade(b, {640, -100, static_cast<float>(aim() + offset), fans[k].speed, 0, k, 0},
                       at(k, j));
        }
        // Compares the ends of the fan with fixed figures as well, so a mistake repeated in the
        // formula above would still show. The tolerance matches their four decimals.
        EXPECT_NEAR(bullets[static_cast<std::size_t>(k * 7)]->getAngle() - aim(),
                    -fans[k].outermost, 1e-4);
        EXPECT_NEAR(bullets[static_cast<std::size_t>(k * 7 + 6)]->getAngle() - aim(),
                    fans[k].outermost, 1e-4);
    }
}

TEST_F(BurstTest, HalfCircleFansAndHeavyShots) {
    const Shot shot = allBandsFire(Pattern::HalfCircleFans);
    const auto bullets = bulletsOf(shot);
    ASSERT_EQ(bullets.size(), 32u + 16u + 8u + 1u + 1u);
    const struct {
        int n;
        float speed;
    } fans[] = {{32, 4.5f}, {16, 4}, {8, 3.5f}};
    // The fans differ in size, so the place in the list is counted on across the bands instead of
    // being computed from k and j.
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        const double step = kPiD / fans[k].n;
        for (int j = -fans[k].n / 2; j <= fans[k].n / 2 - 1; ++j, ++i)
            expectMade(*bullets[i],
                       {640, -100, static_cast<float>(aim() + step * j + step / 2), fans[k].speed,
                        0, k, 0},
                       at(k, j));
    }
    // Band 0 runs from 15.5 steps left of the aim to 15.5 right, none on the aim line.
    EXPECT_NEAR(bullets[0]->getAngle(), aim() - 15.5 * kPiD / 32, 2e-6);
    EXPECT_NEAR(bullets[31]->getAngle(), aim() + 15.5 * kPiD / 32, 2e-6);
    // The counter continues at 32 + 16 + 8 = 56: bands 3 and 4 each add a single bullet of type
    // 10, aimed straight at the player.
    for (int k = 3; k < 5; ++k, ++i)
        expectMade(*bullets[i], {640, -100, static_cast<float>(aim()), 3, 10, k, 0}, at(k, 0));
}

TEST_F(BurstTest, ScatteredSingleShotsDrawTheirSpread) {
    analyseSilence();
    Shot shot = groupAfter(kLevel15);
    // One draw for each band, in band order. A draw d turns the shot by (d - 5000) / 5000 of a
    // quarter turn, so 2500 for band 3 gives minus an eighth of a turn.
    scriptDraws({0, 10000, 5000, 2500, 7500});
    pattern.run(Pattern::ScatteredShots, &enemies, player, &shot, music);
    // Shows both that each band drew exactly once and that the range asked for was 10000.
    EXPECT_EQ(ranges, std::vector<int>(5, 10000));
    const auto bullets = bulletsOf(shot);
    ASSERT_EQ(bullets.size(), 5u);
    const double spread[] = {-kPiD / 2, kPiD / 2, 0, -kPiD / 4, kPiD / 4};
    for (int k = 0; k < 5; ++k)
        expectMade(
            *bullets[static_cast<std::size_t>(k)],
            {640, -100, static_cast<float>(aim() + spread[k]), static_cast<float>(5 - k), 1, k, 0},
            at(k, 0));
}

TEST_F(BurstTest, SwingingShotsFollowTheGroupsFrameCount) {
    // The offset in radians is sin(2 * pi * frame / period). At frame 45 band 0, with period 180,
    // is at its peak of 1, while band 3, with period 90, is half way through and back at 0.
    const struct {
        int frame;
        double offsets[5];
    } cases[] = {
        {0, {0, 0, 0, 0, 0}},
        // Periods 180, 150, 120, 90 and 90 frames: band 4 swings with band 3.
        {45, {1, std::sin(0.6 * kPiD), std::sin(0.75 * kPiD), 0, 0}},
        {100,
         {std::sin(kPiD * 100 / 90), std::sin(kPiD * 100 / 75), std::sin(kPiD * 100 / 60),
          std::sin(kPiD * 100 / 45), std::sin(kPiD * 100 / 45)}},
    };
    for (const auto& c : cases) {
        // A new group is made for each case because the swing depends on the group's own age. It
        // must exist before the analysis, since the number of rises needed to fire depends on its
        // level.
        Shot shot = groupAfter(c.frame);
        analyseFiringBands({0, 1, 2, 3, 4}, shot.getLevel());
        pattern.run(Pattern::SwingingShots, &enemies, player, &shot, music);
        const auto bullets = bulletsOf(shot);
        ASSERT_EQ(bullets.size(), 5u) << "frame " << c.frame;
        for (int k = 0; k < 5; ++k)
            expectMade(*bullets[static_cast<std::size_t>(k)],
                       {640, -100, static_cast<float>(aim() + c.offsets[k]), 3, 0, k, 0},
                       "frame " + std::to_string(c.frame) + ", " + at(k, 0));
    }
}
