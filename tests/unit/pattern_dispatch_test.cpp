/*
 * Checks which frequency bands fire and which routine runs at a given stage, along with the aiming
 * and spread helpers. Tones or silence are analysed window by window into rise counters, and a
 * band fires when an entry in its range has a counter equal to the trigger, which is 15 less the
 * group's level. The counters are static and keep their values between groups, so a test prepares
 * them before it asks which bands fire. Random::setSource replaces the random draws, either to fix
 * a result or to fail the test if a routine draws at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "PatternTestSupport.h"
#include "resource/ImageBullet.h"

using namespace platform;

namespace {
constexpr int kRate = 44100;

// 11025 Hz (FFT bin 4096, entries 8192 and 8193 in band 2), exactly periodic in the window,
// one window per amplitude step: silence, then louder and louder.
int risingToneInBandTwo() {
    // Seventeen loud windows after the silent one cover the largest case below, which needs 16
    // rises. The last one peaks at 17 * 1500 = 25500, still within 16 bits.
    constexpr int kSteps = 17;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(SoundWave::SPECTRUM_SIZE) *
                                      (kSteps + 1));
    const std::int16_t cycle[4] = {0, 1, 0, -1};
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(cycle[i % 4] * 1500 *
                                               static_cast<int>(i / SoundWave::SPECTRUM_SIZE));
    return SoftSound::createFromSamples(kRate, 1, std::move(samples));
}

// A boss group that has taken `level` steps up: one per 100 quiet updates.
Shot groupAtLevel(int level) {
    Shot shot;
    // The first update already reaches level 1 and each further level takes 100 more, so level 15
    // needs 1 + 14 * 100 = 1401 updates.
    for (int i = 0; i < 1 + (level - 1) * 100; ++i) shot.update();
    EXPECT_EQ(shot.getLevel(), level);
    return shot;
}

// Silence leaves every rise counter at 0.
void analyseRisingTone(int handle, int rises) {
    // The loop includes step 0, the silent window, which clears what an earlier case left. Each
    // later window is louder than the one before and adds one rise, so 15 rises take 16 windows.
    for (int step = 0; step <= rises; ++step)
        SoundWave::analyze(handle, static_cast<std::int64_t>(step) * SoundWave::SPECTRUM_SIZE);
}

class PatternDispatchTest : public PatternTest {
protected:
    std::vector<int> firingBands(const Shot& shot) const {
        std::vector<int> bands;
        for (int band = 0; band < Pattern::BAND_COUNT; ++band)
            if (pattern.bandFires(band, shot, music)) bands.push_back(band);
        return bands;
    }
};
}  // namespace

TEST_F(PatternDispatchTest, BandsCoverTheSpectrumBelowItsLastFourEntries) {
    // Five bands of 3276 entries cover 0 to 16379. The last four of the 16384 entries belong to no
    // band.
    EXPECT_EQ(Pattern::bandFirst(0), 0);
    EXPECT_EQ(Pattern::bandLast(0), 3275);
    EXPECT_EQ(Pattern::bandFirst(4), 13104);
    EXPECT_EQ(Pattern::bandLast(4), 16379);
    // Each band starts right after the previous one, so no entry is skipped or counted twice.
    for (int band = 1; band < Pattern::BAND_COUNT; ++band)
        EXPECT_EQ(Pattern::bandFirst(band), Pattern::bandLast(band - 1) + 1);
}

TEST_F(PatternDispatchTest, TriggerIsTheBaseLessTheGroupsLevel) {
    const int tone = risingToneInBandTwo();
    ASSERT_GE(tone, 0);
    // The match is an equality and not a threshold. At level 0 the trigger is 15, so 14 and 16
    // rises both fire nothing, while at level 2 it is 13 and 13 rises are enough.
    const struct {
        int rises;
        int level;
        std::vector<int> bands;
    } cases[] = {
        {0, 1, {}},                // all counters 0, trigger 14
        {0, 15, {0, 1, 2, 3, 4}},  // trigger 0: every band has an entry that did not rise
        {0, 16, {}},               // a negative trigger never matches
        {15, 0, {2}},              // exactly 15 rises
        {14, 0, {}},
        {16, 0, {}},
        {13, 2, {2}},
    };
    for (const auto& c : cases) {
        analyseRisingTone(tone, c.rises);
        // Level 0 is a group that has not been updated yet, since the first update already lifts
        // it to level 1.
        const Shot shot = c.level == 0 ? Shot() : groupAtLevel(c.level);
        EXPECT_EQ(firingBands(shot), c.bands) << c.rises << " rises at level " << c.level;
    }
    SoftSound::release(tone);
}

TEST_F(PatternDispatchTest, AimsAndDistances) {
    // The boss stands at (640, -100), the player at (640, 768).
    EXPECT_FLOAT_EQ(pattern.aimFromBoss(&enemies, player), kPi / 2);
    // The angles run from the bullet to the player with y pointing down. From (643, 772) the way
    // is (-3, -4), whose length is exactly 5, so the distances can be compared without a
    // tolerance.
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

TEST_F(PatternDispatchTest, SpreadCoversMinusToPlusInTenThousandSteps) {
    // A draw d gives (d - 5000) / 5000 of the limit: 7500 is half of pi / 4, which is pi / 8.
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

TEST_F(PatternDispatchTest, EdgeCasesOfTheTriggerThroughTheFirstStagesRings) {
    // Stage 0 runs the rings: 30 bullets per firing band, in the band's colour.
    const struct {
        const char* what;
        // A bin b fills entries 2b and 2b + 1. Bin 1637 therefore ends at 3275, the last entry of
        // band 0, and bin 1638 starts at 3276, the first of band 1. Bins 8190 and 8191 fill the
        // four entries outside the bands.
        std::vector<int> risingBins;  // empty: silence
        int groupFrames;
        std::vector<int> colours;
    } cases[] = {
        {"all counters 0 at level 0", {}, 0, {}},
        {"all counters 0 at level 15", {}, kLevel15, {0, 1, 2, 3, 4}},
        {"level 16", {}, 1501, {}},
        {"a rise in entries 16380 to 16383 only", {8190, 8191}, 0, {}},
        {"first entry of band 0", {0}, 0, {0}},
        {"last entry of band 0", {1637}, 0, {0}},
        {"first entry of band 1", {1638}, 0, {1}},
        {"last entry of band 1", {3275}, 0, {1}},
        {"last entry of band 4", {8189}, 0, {4}},
        {"bands 0 and 4 together", {0, 8189}, 0, {0, 4}},
    };
    // Holds the first burst seen from each band that fired alone, for comparison with later cases
    // of the same band.
    std::map<int, std::vector<Made>> burstOfBand;
    for (const auto& c : cases) {
        // Fifteen rises: the trigger value of a fresh group.
        if (c.risingBins.empty())
            analyseSilence();
        else
            analyseRisingBins(c.risingBins, 15);
        Shot shot = groupAfter(c.groupFrames);
        pattern.fire(&enemies, player, &shot, music);
        std::vector<int> colours;
        // Runs of one colour are reduced to a single entry, which gives the firing bands in order.
        // A ring broken up by another band's bullets would show its colour twice and fail.
        for (const Bullet& b : shot.getBullets())
            if (colours.empty() || colours.back() != b.getColor()) colours.push_back(b.getColor());
        EXPECT_EQ(colours, c.colours) << c.what;
        EXPECT_EQ(shot.getBullets().size(), 30 * c.colours.size()) << c.what;
        // Which entry matched does not change the burst.
        if (c.colours.size() == 1) {
            // An existing entry is left as it is by emplace, so known then refers to the earlier
            // burst and added is false.
            auto [known, added] = burstOfBand.emplace(c.colours[0], madeIn(shot));
            if (!added) {
                EXPECT_EQ(madeIn(shot), known->second) << c.what;
            }
        }
    }
    // Bands 0, 1 and 4 each fired alone at least once, so the comparison above was not passed
    // over.
    EXPECT_EQ(burstOfBand.size(), 3u);
}

TEST_F(PatternDispatchTest, StageZeroRunsOnlyTheRings) {
    // Any draw fails the test, which also shows that no routine relying on chance runs in this
    // stage.
    Random::setSource([](int) -> int {
        ADD_FAILURE() << "the rings draw nothing";
        return 0;
    });
    ASSERT_EQ(boss().getStage(), 0);
    for (int level : {0, 3, 15}) {
        // At level 15 the trigger is 0 and silence fires all the bands. The lower levels need real
        // rises, here in band 3 only.
        if (level == 15)
            analyseSilence();
        else
            analyseFiringBands({3}, level);
        // A hundred updates per level ends on the last frame of that level: level 3 lasts from
        // update 201 to 300.
        Shot shot = groupAfter(level == 0 ? 0 : 100 * level);
        ASSERT_EQ(shot.getLevel(), level);
        pattern.fire(&enemies, player, &shot, music);
        ASSERT_EQ(shot.getBullets().size() % 30, 0u) << "level " << level;
        // Zero is also a multiple of 30, so an empty group has to be ruled out separately.
        ASSERT_FALSE(shot.getBullets().empty()) << "level " << level;
        for (const Bullet& b : shot.getBullets()) {
            EXPECT_EQ(b.getSpeed(), 3.0f);
            EXPECT_EQ(b.getType(), 0);
        }
    }
}

TEST_F(PatternDispatchTest, StagesSevenToNineKeepTheirRoutineForTheWholeStage) {
    // At level 15 with every band firing, far from the player: the emitters (4) make
    // nothing after the group's first frame, the swinging shots (5) are five small
    // bullets, the proximity shots (6) five heavy ones.
    const auto routineSeen = [this](EnemyManager& fight) {
        analyseSilence();
        Shot shot = groupAfter(kLevel15);
        pattern.fire(&fight, player, &shot, music);
        if (shot.getBullets().empty()) return Pattern::EmittersAndStreams;
        EXPECT_EQ(shot.getBullets().size(), 5u);
        return shot.getBullets().front().getType() == ImageBullet::Tama ? Pattern::ProximityBursts
                                                                        : Pattern::SwingingShots;
    };
    // The draw made on entering the stage selects the routine: 0, 1 and 2 lead to routines 4, 5
    // and 6. Each draw gets a new fight, so no earlier choice carries over.
    for (int draw = 0; draw <= 2; ++draw) {
        EnemyManager fight;
        for (int stage = 7; stage <= 9; ++stage) {
            bossToStage(*fight.getBoss(), stage, draw);
            ASSERT_EQ(fight.getBoss()->getStage(), stage);
            updateUntilFighting(*fight.getBoss());
            // Other draws during the stage (the proximity shots' spread) change nothing.
            for (int call = 0; call < 3; ++call) {
                // The three calls answer with 0, half the range and the full range, so a routine
                // chosen anew on each call would be noticed.
                Random::setSource([call](int n) { return call * n / 2; });
                EXPECT_EQ(routineSeen(fight), Pattern::EmittersAndStreams + draw)
                    << "stage " << stage << ", call " << call;
            }
            // Removes the scripted draws before the boss is moved on to its next stage.
            Random::setSource({});
        }
    }
}

TEST_F(PatternDispatchTest, TheThreeFreeRoutinesCreateNothing) {
    Random::setSource([](int) -> int {
        ADD_FAILURE() << "a free routine drew a number";
        return 0;
    });
    analyseSilence();
    Shot shot = groupAfter(kLevel15);  // every band would fire
    // A bullet is already in the group, so the test also notices a routine that changes or removes
    // existing bullets, not just one that adds some.
    shot.getBullets().emplace_back(100.0f, 100.0f, 1.0f, 2.0f, 0, 3, 11);
    const std::vector<Made> before = madeIn(shot);
    for (int routine = Pattern::ProximityBursts + 1; routine < Pattern::ROUTINE_COUNT; ++routine) {
        pattern.run(routine, &enemies, player, &shot, music);
        EXPECT_EQ(madeIn(shot), before) << "routine " << routine;
        // Checked separately, because the additive flag is not among the values the bullet was
        // constructed with.
        EXPECT_FALSE(shot.getBullets().front().isAdditive()) << "routine " << routine;
    }
}
