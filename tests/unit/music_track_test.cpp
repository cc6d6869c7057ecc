/*
 * Checks what happens to the current track when it is loaded, played, stopped, replaced or cannot
 * be decoded. Tests fill a temporary folder with audio fixtures or hand over a single file, then
 * drive the shared Music instance through loadSound and look at its handles. A loaded track has
 * two of them, one for the samples that the analysis reads and one for playback, and both are -1
 * when loading failed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "AudioTestSupport.h"
#include "TempFolder.h"
#include "music/Music.h"
#include "music/SoundWave.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"

namespace {

using platform::SoftSound;
using platform::Sound;

// A play-list folder holding copies of fixtures, scanned into Music.
struct PlayListFolder {
    TempFolder folder;
    // The copies have to be in place before the scan, which lists what the folder holds at that
    // moment. The folder member keeps them there until the end of the test.
    explicit PlayListFolder(std::initializer_list<const char*> fixtures) {
        for (const char* name : fixtures)
            std::filesystem::copy_file(audioFixture(name), folder.path() / name);
        Music::getInstance().scan(folder.string());
    }
};

TEST(MusicTrack, ALaterLoadReplacesAndReleasesBothHandles) {
    PlayListFolder playList({"tone_22k_mono_cbr_id3v2.mp3", "tone_48k_stereo_vbr_xing.mp3"});
    Music& music = Music::getInstance();
    music.loadSound(0);
    music.finishLoading();
    const int firstSoft = music.getSoftSoundHandle();
    const int firstSound = music.getSoundHandle();
    ASSERT_GE(firstSoft, 0);
    ASSERT_GE(firstSound, 0);
    // The first track is playing when the second is loaded, so the replacement also has to deal
    // with a sound in use.
    music.play(0);

    music.loadSound(1);
    music.finishLoading();
    int rate = 0;
    SoftSound::getFormat(music.getSoftSoundHandle(), &rate, nullptr, nullptr);
    // The rate tells the tracks apart: only the second fixture is at 48000 Hz.
    EXPECT_EQ(rate, 48000);
    EXPECT_GE(music.getSoundHandle(), 0);
    EXPECT_NE(music.getSoundHandle(), firstSound);
    // The saved handles are queried directly, because the getters already return the new ones. A
    // result of -1 shows that the old sounds were released.
    EXPECT_EQ(SoftSound::getFormat(firstSoft, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(Sound::position(firstSound), -1);  // no longer played
}

TEST(MusicTrack, PlayStartsFromTheBeginningAndStopHolds) {
    PlayListFolder playList({"tone_44k_stereo_cbr_id3v1.mp3"});
    Music& music = Music::getInstance();
    music.loadSound(0);
    music.finishLoading();
    EXPECT_EQ(Sound::position(music.getSoundHandle()), 0);
    music.play(0);
    SoundWave wave;
    wave.update();                                     // analyses the loaded track where it plays
    // An FFT bin fills two spectrum entries, so bin 163 starts at entry 326. It lies at 163 *
    // 44100 / 16384 = 438.7 Hz, next to the tone.
    EXPECT_GT(SoundWave::getSpectrum(2 * 163), 0.0f);  // 440 Hz
    music.stop(0);
    std::int64_t stopped = Sound::position(music.getSoundHandle());
    // A stopped track stays loaded: its position is still valid, unlike the -1 of a released one.
    // Two equal readings then show that it no longer advances.
    EXPECT_GE(stopped, 0);
    EXPECT_EQ(Sound::position(music.getSoundHandle()), stopped);
}

TEST(MusicTrack, AnUnplayableTrackLeavesBothHandlesInvalidAndTheAnalysisStill) {
    PlayListFolder playList({"bad_random_bytes.mp3"});
    Music& music = Music::getInstance();
    for (int index : {0, 5}) {  // a file that does not decode, and an index past the list
        SCOPED_TRACE(index);
        testing::internal::CaptureStderr();
        music.loadSound(index);
        music.finishLoading();
        // The capture spans both calls, so the message may come from either loadSound or
        // finishLoading.
        EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot use track"),
                  std::string::npos);
        EXPECT_EQ(music.getSoftSoundHandle(), -1);
        EXPECT_EQ(music.getSoundHandle(), -1);
        // Without a track, play must leave the analysis undisturbed: update still returns true and
        // no rise is counted.
        music.play(0);
        SoundWave wave;
        for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(wave.update());
        for (int i = 0; i < SoundWave::SPECTRUM_SIZE; ++i)
            ASSERT_EQ(SoundWave::getRiseCount(i), 0) << i;
    }
}

}  // namespace

TEST(MusicTrack, AGivenFileBecomesTheOnlyTrackWhateverItsName) {
    TempFolder folder;
    const auto renamed = folder.path() / "not an mp3 name.bin";
    std::filesystem::copy_file(audioFixture("tone_48k_stereo_vbr_xing.mp3"), renamed);
    Music& music = Music::getInstance();
    music.useTrack(renamed.string());
    EXPECT_EQ(music.getNum(), 1);
    EXPECT_EQ(music.getName(0), "not an mp3 name.bin");
    // The addresses are compared, so an index past the end has to return the shared placeholder
    // itself and not just an equal string.
    EXPECT_EQ(&music.getName(1), &Music::noItem());
    music.loadSound(0);
    int rate = 0;
    // Asked for without a finishLoading call, the handle must already belong to the new track.
    EXPECT_EQ(SoftSound::getFormat(music.getSoftSoundHandle(), &rate, nullptr, nullptr), 0);
    EXPECT_EQ(rate, 48000);
}
