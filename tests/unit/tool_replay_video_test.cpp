#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "HeadlessPlatform.h"
#include "TempFolder.h"
#include "ToolRunSupport.h"
#include "app/replay/Replay.h"
#include "app/replay/ReplayFrameReader.h"
#include "platform/audio/DecodedTrack.h"
#include "platform/audio/SoftSound.h"
#include "platform/video/Graphics.h"
#include "platform/video/movie/VideoFileReader.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// What the encoders at their quality and 4:2:0 chroma may change, over a whole frame of the
// game: its mean difference per channel, in levels of 255, and its peak signal-to-noise
// (measured: 2.4 levels and 31.2 dB for H.264, 2.3 levels and 32.8 dB for VP9).
constexpr double kMeanLevels = 3.0;
constexpr double kMinPsnr = 30.0;
constexpr int kClickEvery = 30;  // frames of the track between two clicks
constexpr double kClickSeconds = 0.010;

void writeWav(const fs::path& path, const DecodedTrack& track) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(track.samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(track.channels));
    u32(static_cast<std::uint32_t>(track.sampleRate));
    u32(static_cast<std::uint32_t>(track.sampleRate * track.channels * 2));
    u16(static_cast<std::uint16_t>(track.channels * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(track.samples.data()), bytes);
}

// The demo track with a click every half second: 100 ms of silence, then 10 ms of a loud
// 1 kHz tone, which survives any codec and stands out of the quiet before it.
DecodedTrack clickTrack(std::vector<std::int64_t>& clicks) {
    const int handle =
        SoftSound::load(std::string(KESTRAVA_SOURCE_DIR) + "/PlayList/03 Overdrive Bloom.mp3");
    DecodedTrack track = *SoftSound::track(handle);
    SoftSound::release(handle);
    const int rate = track.sampleRate, channels = track.channels;
    track.samples.resize(static_cast<std::size_t>(rate) * 20 * channels);
    const std::int64_t every = std::int64_t{rate} * kClickEvery / 60;
    for (std::int64_t at = rate; at + rate / 10 < track.frames(); at += every) {
        clicks.push_back(at);
        for (std::int64_t i = at - rate / 10; i < at + rate * kClickSeconds; ++i) {
            const double tone =
                i < at ? 0.0 : 28000.0 * std::sin(2 * M_PI * 1000.0 * double(i - at) / rate);
            for (int c = 0; c < channels; ++c)
                track.samples[static_cast<std::size_t>(i * channels + c)] =
                    static_cast<std::int16_t>(tone);
        }
    }
    return track;
}

// Where each click begins in decoded sound: the first sound after a quiet stretch, when it
// turns loud within 5 ms.
std::vector<double> clickTimes(const std::vector<float>& sound, int rate) {
    std::vector<double> times;
    int quiet = 0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const float level = std::fabs(sound[i]);
        if (level >= 0.05f && quiet > rate / 25) {
            const std::size_t end =
                std::min(sound.size(), i + static_cast<std::size_t>(rate / 200));
            float peak = 0.0f;
            for (std::size_t j = i; j < end; ++j) peak = std::max(peak, std::fabs(sound[j]));
            if (peak > 0.3f) times.push_back(double(i) / rate);
        }
        quiet = level < 0.05f ? quiet + 1 : 0;
    }
    return times;
}

std::vector<std::uint32_t> loadPicture(const fs::path& path) {
    const int handle = Graphics::loadImage(path.string());
    int width = 0, height = 0;
    if (handle < 0 || Graphics::getImageSize(handle, &width, &height) != 0) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    if (Graphics::readImagePixels(handle, pixels.data(), static_cast<int>(pixels.size())) != 0)
        return {};
    return pixels;
}

struct Difference {
    double meanLevels = 1e9;
    double psnr = 0.0;
};

Difference differenceOf(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) return {};
    double sum = 0.0, squares = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const double d = double((a[i] >> shift) & 0xFF) - double((b[i] >> shift) & 0xFF);
            sum += std::fabs(d);
            squares += d * d;
        }
    const double n = 3.0 * double(a.size());
    return {sum / n, 10.0 * std::log10(255.0 * 255.0 / std::max(squares / n, 1e-9))};
}

// A program run from `folder`; stdout and stderr together.
ToolRun runFrom(const fs::path& folder, const std::string& arguments) {
    return runTool("cd " + quoted(folder.string()) +
                   " && XDG_DATA_HOME=" + quoted((folder / "data").string()) + " " +
                   quoted(KESTRAVA_SIM_TOOL) + " " + arguments + " 2>&1");
}

}  // namespace

// A replay of a click track rendered to each kind of video, decoded back: every game frame is
// a video frame, the picture is the cpu back end's, and each click sounds in the frame where
// the game's analysis reached it.
TEST(ReplayVideo, PicturesAndClicksComeBackWhereTheGameHadThem) {
    ASSERT_TRUE(ensureHeadlessPlatform());
    TempFolder folder;
    fs::create_directory_symlink(fs::path(KESTRAVA_SOURCE_DIR) / "dat", folder.path() / "dat");
    folder.makeFolder("PlayList");
    std::vector<std::int64_t> clicks;
    const DecodedTrack track = clickTrack(clicks);
    writeWav(folder.path() / "PlayList/clicks.wav", track);
    folder.touch("idle.txt", "1 z\n2\n3 z\n4\n");  // the boss takes every life
    const ToolRun recorded = runFrom(folder.path(),
                                     "--track PlayList/clicks.wav --seed 5 --frames 4000 --script "
                                     "idle.txt --record game.kreplay");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    std::string reason;
    const auto replay = Replay::load((folder.path() / "game.kreplay").string(), reason);
    ASSERT_TRUE(replay) << reason;

    // Frame k (from 0) of the video is the game's frame k + 1: the one where the analysis
    // window first holds the click is where it must be heard.
    const int perFrame = track.sampleRate / 60;
    std::vector<int> heardAt;
    ReplayFrameReader reader(replay->frames);
    ReplayFrame frame;
    std::size_t next = 0;
    for (int k = 0; reader.next(frame) && next < clicks.size(); ++k)
        if (frame.position && *frame.position + perFrame > clicks[next]) {
            heardAt.push_back(k);
            ++next;
        }
    ASSERT_GE(heardAt.size(), 3u) << "the game heard too few clicks to check";

    const ToolRun shots = runFrom(folder.path(), "--replay game.kreplay --shots .");
    ASSERT_EQ(shots.exitCode, 0) << shots.output;
    const std::vector<std::uint32_t> shot = loadPicture(folder.path() / "stage-1.png");
    ASSERT_FALSE(shot.empty());

    for (const std::string video : {"game.mp4", "game.webm"}) {
        SCOPED_TRACE(video);
        // The .mp4 on a terminal (script(1) gives it one): a progress line while it runs.
        const bool onTerminal =
            video.ends_with(".mp4") && std::system("command -v script >/dev/null") == 0;
        const std::string arguments = "--replay game.kreplay --video " + video;
        const ToolRun made =
            onTerminal
                ? runTool("cd " + quoted(folder.string()) + " && script -qec " +
                          quoted(std::string(KESTRAVA_SIM_TOOL) + " " + arguments) + " /dev/null")
                : runFrom(folder.path(), arguments);
        ASSERT_EQ(made.exitCode, 0) << made.output;
        EXPECT_NE(made.output.find("video: \"" + video + "\", 1280x960 "), std::string::npos)
            << made.output;
        if (onTerminal) {
            EXPECT_NE(made.output.find(" of " + std::to_string(replay->frameCount) + " frames, "),
                      std::string::npos)
                << made.output;
            EXPECT_NE(made.output.find(" left"), std::string::npos) << made.output;
        }
        std::set<int> all;
        for (int k = 0; k < replay->frameCount; ++k) all.insert(k);
        const auto contents = VideoFileReader::read((folder.path() / video).string(), all, reason);
        ASSERT_TRUE(contents) << reason;
        EXPECT_EQ(contents->videoStreams, 1);
        EXPECT_EQ(contents->audioStreams, 1);
        EXPECT_EQ(contents->width, 1280);
        EXPECT_EQ(contents->height, 960);
        EXPECT_DOUBLE_EQ(contents->framesPerSecond, 60.0);
        EXPECT_EQ(contents->frames, replay->frameCount);
        EXPECT_NEAR(contents->seconds, replay->frameCount / 60.0, 1.0 / 60);

        // The stage's busiest frame is in the video within the codec's loss, and only once:
        // its neighbours, a frame of bullets apart, are further from it.
        int best = -1;
        Difference bestDifference;
        std::vector<Difference> differences;
        for (const auto& [k, picture] : contents->pictures) {
            differences.push_back(differenceOf(picture, shot));
            if (differences.back().meanLevels < bestDifference.meanLevels) {
                best = k;
                bestDifference = differences.back();
            }
        }
        ASSERT_GT(best, 0);
        EXPECT_LE(bestDifference.meanLevels, kMeanLevels) << "frame " << best;
        EXPECT_GE(bestDifference.psnr, kMinPsnr) << "frame " << best;
        for (int neighbour : {best - 1, best + 1})
            if (neighbour >= 0 && neighbour < int(differences.size())) {
                EXPECT_LT(differences[std::size_t(neighbour)].psnr, bestDifference.psnr - 1.0)
                    << "frame " << neighbour << " next to " << best;
            }
        std::printf("%s: frame %d, mean %.2f levels, PSNR %.1f dB\n", video.c_str(), best,
                    bestDifference.meanLevels, bestDifference.psnr);  // the figures, for the docs

        const std::vector<double> heard = clickTimes(contents->sound, contents->sampleRate);
        // The track's own start after the silent fly-in sounds too; each click is matched to
        // the onset nearest to it.
        ASSERT_GE(heard.size(), heardAt.size()) << "clicks lost";
        for (std::size_t i = 0; i < heardAt.size(); ++i) {
            double nearest = 1e9;
            for (double time : heard)
                if (std::fabs(time * 60.0 - heardAt[i]) < std::fabs(nearest - heardAt[i]))
                    nearest = time * 60.0;
            EXPECT_NEAR(nearest, heardAt[i], 1.0) << "click " << i << ", frames";
        }
    }
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
}

// A video that cannot be made leaves nothing: a name of another kind is refused before the
// game runs, and Ctrl+C while it renders removes the half-written file.
TEST(ReplayVideo, NoHalfWrittenVideoIsLeftBehind) {
    TempFolder folder;
    const std::string replay =
        quoted(std::string(KESTRAVA_SOURCE_DIR) + "/tests/fixtures/replay/idle-stage-1.kreplay");
    const fs::path source = KESTRAVA_SOURCE_DIR;
    const ToolRun refused = runFrom(
        source, "--replay " + replay + " --video " + quoted((folder.path() / "game.avi").string()));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("its name must end in .mp4 (H.264 and AAC) or .webm"),
              std::string::npos)
        << refused.output;
    const std::string out = quoted((folder.path() / "game.mp4").string());
    const struct {
        std::string arguments;
        int exitCode;
        std::string says;
    } cases[] = {
        {"--replay " + replay + " --video " + out + " --video-size 1921x1080", 2,
         "--video-size needs WIDTHxHEIGHT, even numbers from 16x16 to 7680x4320, not "
         "\"1921x1080\""},
        {"--replay " + replay + " --video " + out + " --timing", 2, "does not go with --timing"},
        {"--replay " + replay + " --video-size 640x480", 2, "--video-size needs --video"},
        {"--track PlayList --seed 1 --frames 9 --bot --video " + out, 2, "--video needs --replay"},
        {"--replay " + replay + " --video " + quoted((folder.path() / "no/game.mp4").string()), 1,
         "it cannot be made: No such file or directory"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runFrom(source, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << ": " << run.output;
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));

    // Interrupted once its temporary file is there.
    const std::string video = quoted((folder.path() / "game.mp4").string());
    const ToolRun stopped = runTool(
        "cd " + quoted(source.string()) + " && { " + quoted(KESTRAVA_SIM_TOOL) + " --replay " +
        replay + " --video " + video + " >/dev/null 2>&1 & pid=$!; until ls -a " +
        quoted(folder.string()) + " | grep -q '^\\.game'; do kill -0 $pid || break; sleep 0.02; " +
        "done; kill -INT $pid; wait $pid; echo exit $?; }");
    EXPECT_EQ(stopped.output, "exit 1\n");
    EXPECT_TRUE(fs::is_empty(folder.path())) << "left behind in " << folder.path();
}
