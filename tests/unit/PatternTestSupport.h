#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "FightTestSupport.h"
#include "app/Parameter.h"
#include "app/Pi.h"
#include "game/Player.h"
#include "game/Shot.h"
#include "music/MusicManager.h"
#include "music/SoundWave.h"
#include "pattern/Pattern.h"
#include "platform/audio/SoftSound.h"

// The boss, the player, a bullet group and a spectrum for pattern routines to work on.
// The rise counters come from the real analysis of synthetic sounds: silence leaves every
// counter 0, and a tone that grows louder window by window rises its entries once per step.
class PatternTest : public FightTest {
protected:
    static constexpr int kWindow = SoundWave::SPECTRUM_SIZE;
    static constexpr int kMaxRises = 16;
    // A bin in the middle of each band (entries 2b and 2b+1).
    static constexpr int kBandBins[Pattern::BAND_COUNT] = {800, 2438, 4096, 5714, 7352};

    Pattern pattern;
    MusicManager music{Parameter()};
    Player player;
    EnemyManager enemies;

    void TearDown() override {
        // The spectrum arrays are process-wide: leave them as a fresh process has them.
        analyseSilence();
        for (int handle : tones) platform::SoftSound::release(handle);
        FightTest::TearDown();
    }

    Boss& boss() { return *enemies.getBoss(); }

    // Every rise counter 0.
    static void analyseSilence() {
        static const int silence =
            platform::SoftSound::createFromSamples(44100, 1, std::vector<std::int16_t>(kWindow));
        SoundWave::analyze(silence, 0);
    }
    // The entries of `bins` have risen exactly `rises` times; every other counter is 0.
    void analyseRisingBins(const std::vector<int>& bins, int rises) {
        const int handle = risingTones(bins);
        for (int step = 0; step <= rises; ++step)
            SoundWave::analyze(handle, static_cast<std::int64_t>(step) * kWindow);
    }
    // Bands `bands` fire at `level`; no other band does (level below 15).
    void analyseFiringBands(std::initializer_list<int> bands, int level) {
        std::vector<int> bins;
        for (int band : bands) bins.push_back(kBandBins[band]);
        analyseRisingBins(bins, Pattern::BAND_RISE_BASE[0] - level);
    }

    // A group `frames` updates old with no bullets: its level is frames / 100 rounded up.
    static Shot groupAfter(int frames) {
        Shot shot;
        for (int i = 0; i < frames; ++i) shot.update();
        return shot;
    }
    static constexpr int kLevel15 = 1401;  // the first frame count at level 15

    // Player moved by holding `key` for `frames` updates.
    void movePlayer(int key, int frames) {
        holdKeys({key});
        for (int i = 0; i < frames; ++i) player.update();
        holdKeys({});
    }

    // Takes `boss` through its stages until `stage`, drawing `draw` for each choice.
    static void bossToStage(Boss& boss, int stage, int draw) {
        platform::Random::setSource([draw](int) { return draw; });
        for (int s = boss.getStage(); s < stage; ++s) {
            updateUntilFighting(boss);
            beat(boss);
            boss.update();
        }
        platform::Random::setSource({});
    }

    // Random draws answered from `draws` in order; every range asked for is recorded.
    void scriptDraws(std::initializer_list<int> draws) {
        scripted.assign(draws);
        ranges.clear();
        platform::Random::setSource([this](int n) {
            ranges.push_back(n);
            EXPECT_FALSE(scripted.empty()) << "an unscripted draw";
            if (scripted.empty()) return 0;
            const int r = scripted.front();
            scripted.pop_front();
            return r;
        });
    }
    std::vector<int> ranges;

    static std::vector<const Bullet*> bulletsOf(const Shot& shot) {
        std::vector<const Bullet*> list;
        for (const Bullet& b : shot.getBullets()) list.push_back(&b);
        return list;
    }
    // Everything a routine gives a new bullet, for comparing whole bursts.
    struct Made {
        float x, y, angle, speed;
        int type, color, tag;
        bool operator==(const Made&) const = default;
    };
    // Angles to float precision: a few units in the last place of values up to 2 pi.
    static void expectMade(const Bullet& b, const Made& want, const std::string& what) {
        EXPECT_FLOAT_EQ(b.getX(), want.x) << what;
        EXPECT_FLOAT_EQ(b.getY(), want.y) << what;
        EXPECT_NEAR(b.getAngle(), want.angle, 2e-6) << what;
        EXPECT_EQ(b.getSpeed(), want.speed) << what;
        EXPECT_EQ(b.getType(), want.type) << what;
        EXPECT_EQ(b.getColor(), want.color) << what;
        EXPECT_EQ(b.getTag(), want.tag) << what;
    }
    static std::vector<Made> madeIn(const Shot& shot) {
        std::vector<Made> list;
        for (const Bullet& b : shot.getBullets())
            list.push_back({b.getX(), b.getY(), b.getAngle(), b.getSpeed(), b.getType(),
                            b.getColor(), b.getTag()});
        return list;
    }

private:
    // A sum of cosines on exact FFT bins (bin 0 is a constant), one window per amplitude step:
    // silence, then louder.
    int risingTones(const std::vector<int>& bins) {
        std::vector<std::int16_t> samples(static_cast<std::size_t>(kWindow) * (kMaxRises + 1));
        const double amplitude = 1500.0 / static_cast<double>(bins.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            double value = 0;
            for (int bin : bins)
                value += std::cos(2 * M_PI * bin * static_cast<double>(i % kWindow) / kWindow);
            samples[i] = static_cast<std::int16_t>(
                std::lround(value * amplitude * static_cast<double>(i / kWindow)));
        }
        const int handle = platform::SoftSound::createFromSamples(44100, 1, std::move(samples));
        EXPECT_GE(handle, 0);
        tones.push_back(handle);
        return handle;
    }
    std::vector<int> tones;
    std::deque<int> scripted;
};
