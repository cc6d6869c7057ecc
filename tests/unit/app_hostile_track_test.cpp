#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "GameRunSupport.h"
#include "HeadlessPlatform.h"
#include "TempFolder.h"
#include "music/Music.h"
#include "music/SoundWave.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"
#include "platform/system/Clock.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The frames of an MPEG-1 Layer III stream without tags, each with its bytes.
std::vector<std::string> mpegFrames(const std::string& stream) {
    static const int kKbits[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                   112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    std::vector<std::string> frames;
    std::size_t at = 0;
    while (at + 4 <= stream.size()) {
        const auto* head = reinterpret_cast<const unsigned char*>(stream.data() + at);
        const int kbits = kKbits[head[2] >> 4], rate = kRates[head[2] >> 2 & 3];
        if (head[0] != 0xFF || (head[1] & 0xFE) != 0xFA || kbits == 0 || rate == 0) break;
        const std::size_t length = 144 * 1000 * kbits / rate + (head[2] >> 1 & 1);
        if (at + length > stream.size()) break;
        frames.push_back(stream.substr(at, length));
        at += length;
    }
    return frames;
}

std::string repeated(const std::vector<std::string>& frames, std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += frames[i % frames.size()];
    return bytes;
}

// 44.1 kHz stereo frames at 128 kbit/s whose side information codes nothing: digital
// silence, 1152 samples a frame.
std::string silentFrames(int count) {
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    return repeated({frame}, static_cast<std::size_t>(count));
}

// The CBR tone (44.1 kHz stereo, no tags), as frames that can be cut and repeated.
const std::vector<std::string>& toneFrames() {
    static const std::vector<std::string> frames =
        mpegFrames(readBytes(audioFixture("tone_44k_stereo_no_header.mp3")));
    return frames;
}

struct TrackCase {
    const char* name;                           // in the music folder
    std::function<void(const fs::path&)> make;  // makes the file at that path
    std::int64_t minSeconds;                    // of audio the game plays; -1: refused
    const char* said;  // what stderr says about it, once; "" for nothing; null: at most one line
};

void copyOf(const char* fixture, const fs::path& path) {
    writeBytes(path, readBytes(audioFixture(fixture)));
}

// Each hostile file is the only track of the music folder; the game starts on it and plays
// into the fight. The scene runs on the real Looper, drawing every frame.
class HostileTrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ensureHeadlessPlatform());
        ASSERT_GT(toneFrames().size(), 50u);
        // The background movie is left out: its decoding would cost most of each frame.
        linkGameData(gameFolder.path(),
                     [](const std::string& file) { return file.rfind("image/", 0) == 0; });
        ASSERT_EQ(chdir(gameFolder.string().c_str()), 0);
        Clock::drive(0);
        releaseAllInput();
    }
    void TearDown() override {
        releaseAllInput();
        Clock::useRealTime();
        ASSERT_EQ(chdir(KESTRAVA_SOURCE_DIR), 0);
    }

    // Starts a game on the one track of `folder` and plays into the fight; stderr is
    // captured from the scan on. Fails the test when the game does not keep running.
    std::string playOnly(const TempFolder& folder) {
        testing::internal::CaptureStderr();
        Music::getInstance().scan(folder.string());
        {
            GameRun run;
            GameScene* game = run.startFirstTrack();
            EXPECT_NE(game, nullptr) << "the game starts";
            if (game) {
                EXPECT_TRUE(run.playIntoTheFight(90)) << "the game plays into the fight";
                EXPECT_EQ(run.game(), game);
                for (int i : {0, 4000, 16383})
                    EXPECT_TRUE(std::isfinite(SoundWave::getSpectrum(i))) << i;
                checkPlayback();
            }
        }
        return testing::internal::GetCapturedStderr();
    }
    void checkPlayback() {
        const Music& music = Music::getInstance();
        if (expectedSeconds < 0) {
            EXPECT_EQ(music.getSoftSoundHandle(), -1);
            EXPECT_EQ(music.getSoundHandle(), -1);
            return;
        }
        int rate = 0;
        std::int64_t frames = 0;
        ASSERT_EQ(SoftSound::getFormat(music.getSoftSoundHandle(), &rate, nullptr, &frames), 0);
        EXPECT_GE(frames, expectedSeconds * rate);
        // The track plays: its position moves, in real time without an audio device.
        const int sound = music.getSoundHandle();
        for (int i = 0; i < 200 && Sound::position(sound) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(Sound::position(sound), 0);
    }

    TempFolder gameFolder;
    std::int64_t expectedSeconds = -1;
};

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

TEST_F(HostileTrackTest, EveryKindOfTrackPlaysWhatDecodesOrRunsSilentlySayingOnceWhatWasWrong) {
    const TrackCase cases[] = {
        {"empty.mp3", [](const fs::path& p) { copyOf("bad_empty.mp3", p); }, -1, "empty"},
        {"noise.mp3", [](const fs::path& p) { copyOf("bad_random_bytes.mp3", p); }, -1,
         "no MP3, FLAC, Ogg Vorbis, Opus or WAV audio found"},
        {"picture.mp3", [](const fs::path& p) { copyOf("bad_png_renamed.mp3", p); }, -1,
         "a PNG picture"},
        {"ogg flac.oga", [](const fs::path& p) { copyOf("bad_ogg_flac.oga", p); }, -1,
         "FLAC inside Ogg"},
        {"tag only.mp3", [](const fs::path& p) { copyOf("bad_id3_only.mp3", p); }, -1,
         "no MP3, FLAC, Ogg Vorbis, Opus or WAV audio found"},
        {"blip.mp3", [](const fs::path& p) { copyOf("bad_too_short.mp3", p); }, -1,
         "only 101 samples"},
        // Played by what they hold, whatever their names say.
        {"wave.mp3", [](const fs::path& p) { copyOf("wav_named_mp3.mp3", p); }, 0, ""},
        {"vorbis.mp3", [](const fs::path& p) { copyOf("vorbis_named_mp3.mp3", p); }, 0, ""},
        {"lossless.ogg", [](const fs::path& p) { copyOf("bands_48k_stereo.flac", p); }, 2, ""},
        {"truncated.mp3",
         [](const fs::path& p) {
             const std::string whole = repeated(toneFrames(), toneFrames().size());
             writeBytes(p, whole.substr(0, whole.size() / 2 + 100));  // ends inside a frame
         },
         0, nullptr},
        {"damaged.mp3", [](const fs::path& p) { copyOf("damaged_middle.mp3", p); }, 19, "damaged"},
        // 0.2 s: less than the 16384 samples the analysis looks at.
        {"short.mp3", [](const fs::path& p) { writeBytes(p, repeated(toneFrames(), 8)); }, 0, ""},
        {"silence.mp3", [](const fs::path& p) { writeBytes(p, silentFrames(383)); }, 9, ""},
        {"ten minutes.mp3",
         [](const fs::path& p) { writeBytes(p, repeated(toneFrames(), 600 * 44100 / 1152 + 1)); },
         599, ""},
        {"\xff\xfe Ton\xe9.mp3",
         [](const fs::path& p) { copyOf("tone_22k_mono_cbr_id3v2.mp3", p); }, 1, ""},
        {"gone.mp3",
         [](const fs::path& p) { fs::create_symlink(p.parent_path() / "nowhere.mp3", p); }, -1,
         "No such file"},
        {"loop.mp3", [](const fs::path& p) { fs::create_symlink(p, p); }, -1, "symbolic links"},
        // Nothing ever writes into it: opening it to read must not wait for a writer.
        {"pipe.mp3", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, -1,
         "not a regular file"},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder music;
        c.make(music.path() / c.name);
        expectedSeconds = c.minSeconds;
        const std::string said = playOnly(music);
        const std::size_t named = countOf(said, c.name);
        if (!c.said) {
            EXPECT_LE(named, 1u) << said;
        } else if (*c.said) {
            EXPECT_EQ(named, 1u) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        } else {
            EXPECT_EQ(named, 0u) << "a sound track is loaded quietly: " << said;
        }
    }
}

TEST_F(HostileTrackTest, AnUnreadableTrackIsNamedOnceAndTheGameRunsSilently) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permission bits say";
    TempFolder music;
    const fs::path track = music.path() / "locked.mp3";
    copyOf("tone_22k_mono_cbr_id3v2.mp3", track);
    ASSERT_EQ(chmod(track.c_str(), 0), 0);
    const std::string said = playOnly(music);
    EXPECT_EQ(countOf(said, "locked.mp3"), 1u) << said;
    EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
}
