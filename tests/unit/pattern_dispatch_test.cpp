#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FightTestSupport.h"
#include "app/Parameter.h"
#include "game/Player.h"
#include "game/Shot.h"
#include "music/MusicManager.h"
#include "music/SoundWave.h"
#include "pattern/Pattern.h"
#include "platform/audio/SoftSound.h"

using namespace platform;

namespace {
constexpr float kPi = 3.1415927f;
constexpr int kRate = 44100;
constexpr int kWindow = SoundWave::SPECTRUM_SIZE;
constexpr int kSteps = 17;

// 11025 Hz (FFT bin 4096, entries 8192 and 8193 in band 2), exactly periodic in the window,
// one window per amplitude step: silence, then louder and louder.
int risingToneInBandTwo() {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kWindow) * (kSteps + 1));
    const std::int16_t cycle[4] = {0, 1, 0, -1};
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(cycle[i % 4] * 1500 * static_cast<int>(i / kWindow));
    return SoftSound::createFromSamples(kRate, 1, std::move(samples));
}

class PatternTest : public FightTest {
protected:
    Pattern pattern;
    MusicManager music{Parameter()};
    Player player;
    EnemyManager enemies;

    // A boss group that has taken `level` steps up: one per 100 quiet updates.
    static Shot groupAtLevel(int level) {
        Shot shot;
        for (int i = 0; i < 1 + (level - 1) * 100; ++i) shot.update();
        EXPECT_EQ(shot.getLevel(), level);
        return shot;
    }
    std::vector<int> firingBands(const Shot& shot) const {
        std::vector<int> bands;
        for (int band = 0; band < Pattern::BAND_COUNT; ++band)
            if (pattern.bandFires(band, shot, music)) bands.push_back(band);
        return bands;
    }
    // Silence leaves every rise counter at 0.
    static void analyseRisingTone(int handle, int rises) {
        for (int step = 0; step <= rises; ++step)
            SoundWave::analyze(handle, static_cast<std::int64_t>(step) * kWindow);
    }
};
}  // namespace

TEST_F(PatternTest, BandsCoverTheSpectrumBelowItsLastFourEntries) {
    EXPECT_EQ(Pattern::bandFirst(0), 0);
    EXPECT_EQ(Pattern::bandLast(0), 3275);
    EXPECT_EQ(Pattern::bandFirst(4), 13104);
    EXPECT_EQ(Pattern::bandLast(4), 16379);
    for (int band = 1; band < Pattern::BAND_COUNT; ++band)
        EXPECT_EQ(Pattern::bandFirst(band), Pattern::bandLast(band - 1) + 1);
}

TEST_F(PatternTest, TriggerIsTheBaseLessTheGroupsLevel) {
    const int tone = risingToneInBandTwo();
    ASSERT_GE(tone, 0);
    const struct {
        int rises;
        int level;
        std::vector<int> bands;
    } cases[] = {
        {0, 1, {}},             // all counters 0, trigger 14
        {0, 15, {0, 1, 2, 3, 4}},  // trigger 0: every band has an entry that did not rise
        {0, 16, {}},            // a negative trigger never matches
        {15, 0, {2}},           // exactly 15 rises
        {14, 0, {}},
        {16, 0, {}},
        {13, 2, {2}},
    };
    for (const auto& c : cases) {
        analyseRisingTone(tone, c.rises);
        const Shot shot = c.level == 0 ? Shot() : groupAtLevel(c.level);
        EXPECT_EQ(firingBands(shot), c.bands) << c.rises << " rises at level " << c.level;
    }
    SoftSound::release(tone);
}

TEST_F(PatternTest, AimsAndDistances) {
    // The boss stands at (640, -100), the player at (640, 768).
    EXPECT_FLOAT_EQ(pattern.aimFromBoss(&enemies, player), kPi / 2);
    const struct {
        float x, y, aim, distance;
    } bullets[] = {
        {540, 768, 0.0f, 100},
        {640, 968, -kPi / 2, 200},
        {643, 772, std::atan2(-4.0f, -3.0f), 5},
    };
    for (const auto& b : bullets) {
        Bullet bullet(b.x, b.y, 0.0f, 0.0f, 0, 0, 0);
        EXPECT_FLOAT_EQ(pattern.aimFromBullet(bullet, player), b.aim) << b.x << "," << b.y;
        EXPECT_EQ(pattern.distanceToPlayer(bullet, player), b.distance) << b.x << "," << b.y;
    }
}

TEST_F(PatternTest, SpreadCoversMinusToPlusInTenThousandSteps) {
    const struct {
        int draw;
        float spread;
    } cases[] = {{0, -kPi / 4}, {5000, 0.0f}, {10000, kPi / 4}, {7500, kPi / 8}};
    for (const auto& c : cases) {
        Random::setSource([&c](int n) {
            EXPECT_EQ(n, 10000);
            return c.draw;
        });
        EXPECT_FLOAT_EQ(pattern.randomSpread(kPi / 4), c.spread) << c.draw;
    }
}
