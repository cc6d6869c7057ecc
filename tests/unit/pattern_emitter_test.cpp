#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PatternTestSupport.h"
#include "pattern/BandTally.h"
#include "platform/video/Graphics.h"
#include "platform/video/Window.h"
#include "resource/ImageBullet.h"

using namespace platform;

namespace {
constexpr int kLauncher = Pattern::Launcher;
constexpr int kStream = Pattern::Stream;

int countTagged(const Shot& shot, int tag) {
    int n = 0;
    for (const Bullet& b : shot.getBullets()) n += b.getTag() == tag;
    return n;
}

const Bullet* firstTagged(const Shot& shot, int tag) {
    for (const Bullet& b : shot.getBullets())
        if (b.getTag() == tag) return &b;
    return nullptr;
}

// As in a fight: the routine runs, then the group moves its bullets.
class EmitterTest : public PatternTest {};
}  // namespace

TEST_F(EmitterTest, EmittersBrakeToAStopThenLaunchGlowingStreams) {
    // Boss at home (about 200 pixels down), player at (640, 768).
    updateUntilFighting(boss());
    const float bossY = boss().getY();
    Shot shot;
    std::int64_t tallyBefore[BandTally::SOURCES];
    for (int s = 0; s < BandTally::SOURCES; ++s) tallyBefore[s] = BandTally::get(s);
    for (int frame = 0; frame <= 175; ++frame) {
        ASSERT_EQ(shot.getFrameCount(), frame);
        if (frame == 140) {
            // A removed emitter leaves its band without a launcher.
            auto& bullets = shot.getBullets();
            for (auto it = bullets.begin(); it != bullets.end(); ++it)
                if (it->getTag() == 3) {
                    bullets.erase(it);
                    break;
                }
        }
        // Band 2 fires while its emitter still moves, bands 1 and 2 together once stopped.
        if (frame == 100 || frame == 140)
            analyseFiringBands({frame == 100 ? 2 : 3}, shot.getLevel());
        else if (frame == 150)
            analyseFiringBands({1, 2}, shot.getLevel());
        else
            analyseSilence();

        pattern.run(Pattern::EmittersAndStreams, &enemies, player, &shot, music);

        const std::string when = "frame " + std::to_string(frame);
        if (frame == 0) {
            const auto bullets = bulletsOf(shot);
            ASSERT_EQ(bullets.size(), 5u);
            for (int e = 0; e < 5; ++e)  // already braked from 4.5
                expectMade(*bullets[static_cast<std::size_t>(e)],
                           {640, bossY, kPi / 2 + static_cast<float>(e - 2), 4, 0, e, e},
                           "emitter " + std::to_string(e));
        }
        const float speed = frame < 120 ? static_cast<float>(4 - frame / 30) : 0.0f;
        for (int e = 0; e < 5; ++e) {
            if (e == 3 && frame >= 140) continue;
            EXPECT_EQ(firstTagged(shot, e)->getSpeed(), speed) << when << ", emitter " << e;
        }
        if (frame <= 140) {
            EXPECT_EQ(shot.getBullets().size(), frame < 140 ? 5u : 4u) << when;
        }

        if (frame >= 150 && frame < 170) {
            // Two launchers on their emitters, aimed from there; one stream bullet each per call.
            ASSERT_EQ(countTagged(shot, kLauncher), 2) << when;
            EXPECT_EQ(countTagged(shot, kStream), 2 * (frame - 149)) << when;
            for (const Bullet& b : shot.getBullets()) {
                if (b.getTag() != kLauncher) continue;
                const Bullet& emitter = *firstTagged(shot, b.getColor());
                EXPECT_EQ(b.getCount(), frame - 150);
                expectMade(b,
                           {emitter.getX(), emitter.getY(),
                            std::atan2(768 - emitter.getY(), 640 - emitter.getX()), 0, 0,
                            b.getColor(), kLauncher},
                           when);
            }
        }
        if (frame >= 170) {
            // At 20 updates both are removed in one pass, the second right after the first.
            EXPECT_EQ(countTagged(shot, kLauncher), 0) << when;
            EXPECT_EQ(countTagged(shot, kStream), 40) << when;
        }
        for (const Bullet& b : shot.getBullets()) {
            EXPECT_EQ(b.isAdditive(), b.getTag() == kStream) << when;
            if (b.getTag() == kStream) {
                EXPECT_EQ(b.getSpeed(), 6.0f);
                EXPECT_EQ(b.getType(), 0);
            }
        }
        shot.update();
    }
    // Emitter 2 went straight down 30 frames at each of 4, 3, 2 and 1.
    EXPECT_NEAR(firstTagged(shot, 2)->getY(), bossY + 300, 1e-3);
    // Each stream is a line of 20, 6 pixels apart, from its emitter.
    for (int band : {1, 2}) {
        std::vector<const Bullet*> stream;
        for (const Bullet& b : shot.getBullets())
            if (b.getTag() == kStream && b.getColor() == band) stream.push_back(&b);
        ASSERT_EQ(stream.size(), 20u);
        for (std::size_t i = 1; i < stream.size(); ++i)
            EXPECT_NEAR(std::hypot(stream[i]->getX() - stream[i - 1]->getX(),
                                   stream[i]->getY() - stream[i - 1]->getY()),
                        6, 1e-3);
    }
    // The figures count each launcher and its stream for its band, the emitters for none.
    const std::int64_t made[BandTally::SOURCES] = {0, 21, 21, 0, 0, 5};
    for (int s = 0; s < BandTally::SOURCES; ++s)
        EXPECT_EQ(BandTally::get(s) - tallyBefore[s], made[s]) << "source " << s;
}

TEST_F(EmitterTest, WhatABulletOfNoBandsColourSetsOffIsTalliedForNoBand) {
    // The tally keeps a count per band and takes a launcher's or heavy shot's band from its
    // colour; a tool or a test may put any of the eight colours into the boss's group.
    analyseSilence();  // no band fires: only the bullet put in sets anything off
    const struct {
        const char* what;
        int routine;
        int tag;
        std::int64_t made;
    } cases[] = {
        {"a launcher's stream bullet", Pattern::EmittersAndStreams, Pattern::Launcher, 1},
        {"a heavy shot's fragments", Pattern::ProximityBursts, Pattern::Ordinary, 6},
    };
    for (const auto& c : cases)
        for (int color = Pattern::BAND_COUNT; color < static_cast<int>(ImageBullet::kColorCount);
             ++color) {
            const std::string what = std::string(c.what) + ", colour " + std::to_string(color);
            Shot shot = groupAfter(1);  // past its first frame: no emitters
            // 68 pixels above the player, well within a heavy shot's bursting distance.
            shot.getBullets().emplace_back(640.0f, 700.0f, 0.0f, 0.0f, ImageBullet::Tama, color,
                                           c.tag);
            std::int64_t before[BandTally::SOURCES];
            for (int s = 0; s < BandTally::SOURCES; ++s) before[s] = BandTally::get(s);
            pattern.run(c.routine, &enemies, player, &shot, music);
            ASSERT_EQ(shot.getBullets().size(), c.tag == Pattern::Launcher ? 2u : 6u) << what;
            for (int s = 0; s < BandTally::SOURCES; ++s)
                EXPECT_EQ(BandTally::get(s) - before[s], s == BandTally::UNBANDED ? c.made : 0)
                    << what << ", source " << s;
        }
}

TEST_F(EmitterTest, ProximityBurstsWithinTwoHundredPixels) {
    movePlayer(KeyRight, 20);  // (820, 768): the boss aims at atan2(868, 180)
    const float aim = std::atan2(868.0f, 180.0f);
    analyseSilence();
    Shot shot;  // level 0: no band fires
    auto& bullets = shot.getBullets();
    bullets.emplace_back(940.0f, 608.0f, 0.0f, 3.0f, 10, 1, 0);  // exactly 200 away
    bullets.emplace_back(820.0f, 568.1f, 0.0f, 3.0f, 10, 2, 0);  // 199.9
    bullets.emplace_back(880.0f, 700.0f, 0.0f, 3.0f, 10, 3, 0);  // 90.7, right after a burst
    bullets.emplace_back(820.0f, 760.0f, 0.0f, 2.0f, 0, 0, 1);   // a fragment never bursts
    scriptDraws({});
    pattern.run(Pattern::ProximityBursts, &enemies, player, &shot, music);
    EXPECT_TRUE(ranges.empty());

    const auto after = bulletsOf(shot);
    ASSERT_EQ(after.size(), 2u + 12u);
    EXPECT_EQ(after[0]->getX(), 940.0f);
    EXPECT_EQ(after[1]->getTag(), 1);
    EXPECT_EQ(after[1]->getY(), 760.0f);
    // Fragments fly around the boss-to-player direction, wherever they burst.
    const float burstAt[2][2] = {{820.0f, 568.1f}, {880.0f, 700.0f}};
    for (int burst = 0; burst < 2; ++burst)
        for (int n = 0; n < 6; ++n)
            expectMade(*after[static_cast<std::size_t>(2 + burst * 6 + n)],
                       {burstAt[burst][0], burstAt[burst][1], aim + static_cast<float>(n) * kPi / 3,
                        2, 0, 0, 1},
                       "burst " + std::to_string(burst) + ", fragment " + std::to_string(n));
}

TEST_F(EmitterTest, HeavyShotsSpreadByBandAndBurstOnTheFrameTheyComeClose) {
    // Every band at level 15; the player (640, 768) is 868 pixels below the boss.
    analyseSilence();
    Shot crowd = groupAfter(kLevel15);
    scriptDraws({0, 10000, 5000, 0, 10000});
    pattern.run(Pattern::ProximityBursts, &enemies, player, &crowd, music);
    EXPECT_EQ(ranges, std::vector<int>(5, 10000));
    const float spread[] = {-kPi / 4, kPi / 2, 0, -kPi / 2, kPi / 2};
    ASSERT_EQ(crowd.getBullets().size(), 5u);
    for (int k = 0; k < 5; ++k)
        expectMade(*bulletsOf(crowd)[static_cast<std::size_t>(k)],
                   {640, -100, kPi / 2 + spread[k], 3, 10, k, 0}, "band " + std::to_string(k));

    // One heavy shot straight down at 3 a frame: 202 pixels away after 222 moves, 199 after 223.
    Shot shot;
    analyseFiringBands({0}, 0);
    scriptDraws({5000});
    pattern.run(Pattern::ProximityBursts, &enemies, player, &shot, music);
    ASSERT_EQ(shot.getBullets().size(), 1u);
    for (int moves = 1; moves <= 223; ++moves) {
        shot.update();
        analyseSilence();
        pattern.run(Pattern::ProximityBursts, &enemies, player, &shot, music);
        if (moves < 223) {
            ASSERT_EQ(countTagged(shot, Pattern::Ordinary), 1) << moves << " moves";
        }
    }
    EXPECT_EQ(countTagged(shot, Pattern::Ordinary), 0);
    ASSERT_EQ(countTagged(shot, Pattern::Fragment), 6);
    EXPECT_NEAR(shot.getBullets().front().getY(), -100 + 3 * 223, 1e-3);
}

TEST_F(EmitterTest, HeavyShotsBurstAtOnceWhenThePlayerIsNearTheBoss) {
    movePlayer(KeyUp, 90);  // up to the field's top edge, 140 pixels below the boss
    ASSERT_EQ(player.getY(), 40.0f);
    analyseSilence();
    Shot shot = groupAfter(kLevel15);
    scriptDraws({5000, 5000, 5000, 5000, 5000});
    pattern.run(Pattern::ProximityBursts, &enemies, player, &shot, music);
    EXPECT_EQ(countTagged(shot, Pattern::Ordinary), 0);
    ASSERT_EQ(shot.getBullets().size(), 30u);
    for (const Bullet& b : shot.getBullets()) {
        EXPECT_EQ(b.getX(), 640.0f);
        EXPECT_EQ(b.getY(), -100.0f);
    }
    EXPECT_FLOAT_EQ(shot.getBullets().front().getAngle(), kPi / 2);
}

TEST_F(EmitterTest, StreamsAndFragmentsShowOnScreen) {
    // Streams from all five emitters, then heavy shots bursting around the player.
    updateUntilFighting(boss());
    Shot streams;
    for (int frame = 0; frame <= 150; ++frame) {
        if (frame >= 120 && frame % 4 == 0)
            analyseFiringBands({0, 1, 2, 3, 4}, streams.getLevel());
        else
            analyseSilence();
        pattern.run(Pattern::EmittersAndStreams, &enemies, player, &streams, music);
        streams.update();
    }
    Shot bursts;
    Random::seed(5);
    for (int frame = 0; frame <= 300; ++frame) {
        if (frame % 20 == 0 && frame < 200)
            analyseFiringBands({0, 1, 2, 3, 4}, bursts.getLevel());
        else
            analyseSilence();
        pattern.run(Pattern::ProximityBursts, &enemies, player, &bursts, music);
        bursts.update();
    }
    ASSERT_GT(countTagged(bursts, Pattern::Fragment), 0);
    for (Shot* shot : {&streams, &bursts}) {
        Window::clear();
        enemies.draw();
        player.draw();
        shot->draw();
        const auto pixels = screen();
        if (const char* folder = std::getenv("KESTRAVA_SHOTS"))
            Graphics::savePng(
                std::string(folder) + (shot == &streams ? "/emitters.png" : "/proximity.png"),
                pixels.data(), kWidth, kHeight);
        // Every stream bullet and fragment on screen is drawn where it is.
        int shown = 0, onScreen = 0;
        for (const Bullet& b : shot->getBullets()) {
            if (b.getTag() != (shot == &streams ? kStream : 1)) continue;
            const int x = static_cast<int>(b.getX()), y = static_cast<int>(b.getY());
            if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) continue;
            ++onScreen;
            shown += (pixels[static_cast<std::size_t>(y) * kWidth + x] & 0xFFFFFF) != 0;
        }
        EXPECT_GT(onScreen, 20);
        EXPECT_EQ(shown, onScreen);
    }
}
