/*
 * Checks when the music manager starts, analyses and stops a track, and how the two handles in
 * Music follow a background decode. Music is a singleton and the spectrum in SoundWave is static,
 * so the tests read the manager's effects from there. The first fixture plays a shipped track in
 * step with the boss's state. The second scans a folder with a single fixture file and holds the
 * worker at a gate, so that the handles can be checked before, during and after decoding.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "DecodeGate.h"
#include "FightTestSupport.h"
#include "TempFolder.h"
#include "app/Parameter.h"
#include "music/Music.h"
#include "music/MusicManager.h"
#include "platform/audio/SoftSound.h"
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
    // Built with the fixture, so the track is already loading when the body of a test begins.
    MusicManager music{firstTrack()};
    EnemyManager enemies;

    static std::int64_t position() {
        return Sound::position(Music::getInstance().getSoundHandle());
    }
    // Copies the shared values out, so that a test can compare the spectrum before and after an
    // update.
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
    // The manager is updated before the enemies. When the loop ends the boss has just begun to
    // fight and the manager has not seen it yet, so the next update is the first one that may
    // start the track.
    while (boss.getState() != Boss::Fighting) {
        music.update(&enemies);
        enemies.update();
    }
    EXPECT_EQ(music.getPlayCount(), 0);
    EXPECT_EQ(position(), 0) << "nothing plays while the boss waits";
    music.update(&enemies);
    EXPECT_EQ(music.getPlayCount(), 1);
    ASSERT_GE(Music::getInstance().getSoundHandle(), 0);
    Clock::sleepMs(200);
    EXPECT_GT(position(), 0);
    // A second update in the fight must not start the track again.
    music.update(&enemies);
    EXPECT_EQ(music.getPlayCount(), 1);
}

TEST_F(MusicManagerTest, AnalysesOnlyWhileTheBossFights) {
    updateUntilFighting(*enemies.getBoss());
    music.update(&enemies);
    Clock::sleepMs(500);  // into the music
    // The boss of this second manager has not been updated, so it is not fighting yet, while the
    // track goes on playing.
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
    // Both calls return true, so the result does not tell whether the music stopped. The position
    // does: it moves on after stop(1) and stands still after stop(2).
    EXPECT_TRUE(music.stop(1));
    const std::int64_t playing = position();
    Clock::sleepMs(100);
    EXPECT_GT(position(), playing);
    EXPECT_TRUE(music.stop(2));
    const std::int64_t stopped = position();
    Clock::sleepMs(100);
    EXPECT_EQ(position(), stopped);
}

namespace {

// The manager of a game whose music folder holds one copy of `fixture`, its decoding held
// back until the test opens the gate.
class ManagerHandlesTest : public FightTest {
protected:
    // The gate opens first, so a worker that a test left waiting can finish before the hook and
    // the fixture go away.
    void TearDown() override {
        gate->open();
        SoftSound::setBeforeBackgroundDecode({});
        FightTest::TearDown();
    }
    void onlyTrack(const char* fixture) {
        std::filesystem::copy_file(audioFixture(fixture), folder.path() / fixture);
        Music& music = Music::getInstance();
        music.scan(folder.string());
        // No track of an earlier test stays loaded: a row past the list loads nothing.
        testing::internal::CaptureStderr();
        // Rows count from 0, so getNum() is one past the last. The capture around the call
        // swallows what it prints.
        music.loadSound(music.getNum());
        testing::internal::GetCapturedStderr();
        // Set before the test builds its manager, whose load then meets the gate.
        SoftSound::setBeforeBackgroundDecode([gate = gate] { gate->pass(); });
    }
    static Parameter firstTrack() {
        Parameter parameter;
        parameter.set("MusicNum", 0);
        return parameter;
    }
    static int soundHandle() { return Music::getInstance().getSoundHandle(); }
    static int softSoundHandle() { return Music::getInstance().getSoftSoundHandle(); }
    // Gives up after 2000 waits of 5 ms, about 10 s. A worker that hangs then fails the checks
    // that follow instead of blocking the run.
    static void waitForTheWorker() {
        for (int i = 0; i < 2000 && Music::getInstance().isLoading(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    TempFolder folder;
    std::shared_ptr<DecodeGate> gate = std::make_shared<DecodeGate>();
};

}  // namespace

TEST_F(ManagerHandlesTest, APlayableTrackHasBothHandlesAtOnceAndItsPlayWaitsForTheDecoding) {
    onlyTrack("bands_48k_stereo.flac");
    MusicManager manager(firstTrack());
    EXPECT_TRUE(Music::getInstance().isLoading()) << "the decoding is held at the gate";
    ASSERT_GE(softSoundHandle(), 0);
    ASSERT_GE(soundHandle(), 0);
    EXPECT_EQ(Sound::position(soundHandle()), 0);

    // play() waits for the decoding in this thread, so the gate has to be opened from another one.
    std::thread opener([gate = gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate->open();
    });
    Music::getInstance().play(0);
    opener.join();
    EXPECT_FALSE(Music::getInstance().isLoading());
    std::int64_t frames = 0;
    EXPECT_EQ(SoftSound::getFormat(softSoundHandle(), nullptr, nullptr, &frames), 0);
    EXPECT_EQ(frames, 144000);
    // Looks every 10 ms for up to 2 s and goes on as soon as the position moves, since playback
    // need not advance the moment play() returns.
    for (int i = 0; i < 200 && Sound::position(soundHandle()) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(Sound::position(soundHandle()), 0) << "it plays";
}

TEST_F(ManagerHandlesTest, WhatIsPlainlyNoTrackLeavesBothHandlesInvalidAtOnce) {
    onlyTrack("bad_png_renamed.mp3");
    // Counted after onlyTrack(), which unloads the track of an earlier test; counted before it,
    // the numbers could differ for that reason alone.
    const int softSounds = SoftSound::liveCount(), sounds = Sound::liveCount();
    testing::internal::CaptureStderr();
    MusicManager manager(firstTrack());
    EXPECT_EQ(softSoundHandle(), -1);
    EXPECT_EQ(soundHandle(), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("bad_png_renamed.mp3\": it is a PNG picture"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    EXPECT_FALSE(Music::getInstance().isLoading()) << "no worker was started";
    EXPECT_EQ(SoftSound::liveCount(), softSounds);
    EXPECT_EQ(Sound::liveCount(), sounds);
}

TEST_F(ManagerHandlesTest, BothHandlesBecomeInvalidAsSoonAsTheDecodingFails) {
    onlyTrack("bad_random_bytes.mp3");
    const int softSounds = SoftSound::liveCount(), sounds = Sound::liveCount();
    testing::internal::CaptureStderr();
    MusicManager manager(firstTrack());
    EXPECT_GE(softSoundHandle(), 0) << "its first bytes could start an MPEG stream";
    EXPECT_GE(soundHandle(), 0);
    // The gate stays shut until both handles have been seen valid. Opened earlier, the worker
    // could fail before those checks.
    gate->open();
    waitForTheWorker();
    // Nothing has played or waited for the track here, so the handles have to turn invalid through
    // the failed decoding itself.
    EXPECT_EQ(softSoundHandle(), -1) << "without any play";
    EXPECT_EQ(soundHandle(), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("bad_random_bytes.mp3\": no MP3"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    // Invalid handles alone could hide a leak; the counts show that both the samples and the sound
    // are gone.
    EXPECT_EQ(SoftSound::liveCount(), softSounds);
    EXPECT_EQ(Sound::liveCount(), sounds);
}
