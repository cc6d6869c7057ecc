#include <gtest/gtest.h>

#include <vector>

#include "FightTestSupport.h"
#include "app/Parameter.h"
#include "music/Music.h"
#include "music/MusicManager.h"
#include "platform/audio/Sound.h"
#include "platform/system/Clock.h"

using namespace platform;

namespace {
// The first shipped track, chosen as the music select scene chooses it.
class MusicManagerTest : public FightTest {
protected:
    static Parameter firstTrack() {
        Parameter parameter;
        parameter.set("MusicNum", 0);
        return parameter;
    }
    MusicManager music{firstTrack()};
    EnemyManager enemies;

    static std::int64_t position() {
        return Sound::position(Music::getInstance().getSoundHandle());
    }
    static std::vector<float> spectrum() {
        std::vector<float> values(SoundWave::SPECTRUM_SIZE);
        for (int i = 0; i < SoundWave::SPECTRUM_SIZE; ++i) values[i] = SoundWave::getSpectrum(i);
        return values;
    }
};
}  // namespace

TEST_F(MusicManagerTest, TrackStartsInTheBossesFirstFightingFrameOnly) {
    EXPECT_GE(Music::getInstance().getSoftSoundHandle(), 0)
        << "the track decodes from the manager on";
    EXPECT_EQ(music.getMusicNum(), 0);
    Boss& boss = *enemies.getBoss();
    while (boss.getState() != Boss::Fighting) {
        music.update(&enemies);
        enemies.update();
    }
    EXPECT_EQ(music.getPlayCount(), 0);
    EXPECT_EQ(Music::getInstance().getSoundHandle(), -1) << "nothing plays while the boss waits";
    music.update(&enemies);
    EXPECT_EQ(music.getPlayCount(), 1);
    ASSERT_GE(Music::getInstance().getSoundHandle(), 0);
    Clock::sleepMs(200);
    EXPECT_GT(position(), 0);
    music.update(&enemies);
    EXPECT_EQ(music.getPlayCount(), 1);
}

TEST_F(MusicManagerTest, AnalysesOnlyWhileTheBossFights) {
    updateUntilFighting(*enemies.getBoss());
    music.update(&enemies);
    Clock::sleepMs(500);  // into the music
    EnemyManager waiting;
    const auto before = spectrum();
    music.update(&waiting);
    EXPECT_EQ(spectrum(), before);
    music.update(&enemies);
    EXPECT_NE(spectrum(), before);
    // Copies share the analyser.
    const MusicManager copy = music;
    EXPECT_EQ(copy.getSoundWave(), music.getSoundWave());
}

TEST_F(MusicManagerTest, StopsOnlyWhenTheSceneIsLeft) {
    updateUntilFighting(*enemies.getBoss());
    music.update(&enemies);
    Clock::sleepMs(100);
    EXPECT_TRUE(music.stop(1));
    const std::int64_t playing = position();
    Clock::sleepMs(100);
    EXPECT_GT(position(), playing);
    EXPECT_TRUE(music.stop(2));
    const std::int64_t stopped = position();
    Clock::sleepMs(100);
    EXPECT_EQ(position(), stopped);
}
