/*
 * Runs the simulator as a separate process and judges it by its printed text and exit code. One
 * test plays five short games in a row and compares the resources printed after the second and the
 * fifth; one checks that timing leaves the game's report unchanged; one bounds the peak memory of
 * a game on a ten-minute track. They share `simulate`, which builds the shell command, and the
 * first and last also share `usageAfter`, which turns a printed line into numbers. Exit codes are
 * asserted before the output is parsed, so a failed run shows its own text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "TempFolder.h"
#include "ToolRunSupport.h"

namespace {

const std::string kPlayList = quoted(std::string(KESTRAVA_SOURCE_DIR) + "/PlayList");
const std::string kTrack =
    quoted(std::string(KESTRAVA_SOURCE_DIR) + "/PlayList/01 Neon Kestrel.mp3");

// The arguments go to the shell as they are, so a caller quotes its paths and adds its own
// redirection. That redirection binds to the simulator alone, not to `cd`; if `cd` fails, the
// simulator is not started.
ToolRun simulate(const std::string& arguments) {
    return runTool("cd " + quoted(KESTRAVA_SOURCE_DIR) + " && " + quoted(KESTRAVA_SIM_TOOL) + " " +
                   arguments);
}

struct Usage {
    double residentMb = 0, peakMb = 0;
    int openFiles = 0, threads = 0, sounds = 0, softSounds = 0, images = 0;
};

// The "after game N: ..." line of a run.
bool usageAfter(const std::string& output, int game, Usage& usage) {
    const std::regex line(
        "after game " + std::to_string(game) +
        R"(: resident ([0-9.]+) MB \(peak ([0-9.]+) MB\), open files (\d+), threads (\d+), )"
        R"(sounds (\d+), soft sounds (\d+), images (\d+)\n)");
    std::smatch m;
    // The colon right after the number keeps game 1 from matching a line for game 10. Without a
    // match `usage` stays as it was, so callers assert the result before they read it.
    if (!std::regex_search(output, m, line)) return false;
    // The values go in by position, so the fields of `Usage` must keep the order of the captures.
    usage = {std::stod(m[1]), std::stod(m[2]), std::stoi(m[3]), std::stoi(m[4]),
             std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7])};
    return true;
}

}  // namespace

// The short form of the soak: games cut off in their fight, each on the next track of the
// folder; the long one (30 whole games) is in the README. The bot skips the title in the
// first game, so the title's outlined font opens in the second: that is where caches are
// warm and the comparison starts.
TEST(SimSoak, GamesInARowHoldNoMoreHandlesAndAboutTheSameMemoryAsTheSecond) {
    // Standard error is merged in because the search for "cannot use track" below needs any
    // warnings too.
    ToolRun run = simulate("--track " + kPlayList + " --seed 3 --frames 250 --games 5 --bot 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Five games over three tracks: the fourth starts again at the first track. The names and
    // their order are tied to the contents of the folder.
    const char* tracks[] = {"01 Neon Kestrel", "02 Spectral Drift", "03 Overdrive Bloom",
                            "01 Neon Kestrel", "02 Spectral Drift"};
    for (int game = 1; game <= 5; ++game) {
        // The header runs on into the stage line, so a match also shows that this track's report
        // follows its name directly.
        const std::string header = "game " + std::to_string(game) + ": " +
                                   std::string(KESTRAVA_SOURCE_DIR) + "/PlayList/" +
                                   tracks[game - 1] + ".mp3\nstage 1: frames ";
        EXPECT_NE(run.output.find(header), std::string::npos) << header << "\n" << run.output;
    }
    EXPECT_EQ(run.output.find("cannot use track"), std::string::npos) << run.output;
    Usage first, last;
    ASSERT_TRUE(usageAfter(run.output, 2, first)) << run.output;
    ASSERT_TRUE(usageAfter(run.output, 5, last)) << run.output;
    // Counts of handles must be equal, while memory further down gets 8 MB of room because the
    // allocator need not give back every page. A leak of a single handle per game would show here
    // as a difference of three.
    EXPECT_EQ(last.openFiles, first.openFiles);
    EXPECT_EQ(last.threads, first.threads);
    EXPECT_EQ(last.sounds, first.sounds);
    EXPECT_EQ(last.softSounds, first.softSounds);
    EXPECT_EQ(last.images, first.images);
    EXPECT_EQ(first.sounds, 1) << "the last game's track";
    EXPECT_EQ(first.softSounds, 1);
#ifndef __SANITIZE_ADDRESS__
    // Under AddressSanitizer the quarantine of freed memory grows game by game: its own.
    EXPECT_LT(last.residentMb, first.residentMb + 8.0);
#endif
}

TEST(SimSoak, TimingPlaysTheSameGameAndGivesTheDistributionOfFrameTimes) {
    const std::string arguments = "--track " + kTrack + " --seed 7 --frames 240 --bot";
    // Only standard output is kept, so the comparison of the two runs covers the reports and no
    // diagnostics.
    ToolRun plain = simulate(arguments + " 2>/dev/null");
    ToolRun timed = simulate(arguments + " --timing 2>/dev/null");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    ASSERT_EQ(timed.exitCode, 0) << timed.output;
    // `rfind` with position 0 can match only at the very start, so this is a "starts with" test:
    // the timing lines may follow the report but not change or interrupt it.
    EXPECT_EQ(timed.output.rfind(plain.output, 0), 0u) << "the same report first:\n"
                                                       << timed.output;

    const std::regex times(R"(frame times of ([\w ]+), (\w+) video driver: median ([0-9.]+) ms, )"
                           R"(99th percentile ([0-9.]+) ms, worst ([0-9.]+) ms \(frame (\d+)\), )"
                           R"(over 16.7 ms: (\d+), over 33 ms: (\d+)\n)"
                           R"(worst frame from picking a track to the fight: ([0-9.]+) ms; )"
                           R"(first fighting frame: ([0-9.]+) ms\n$)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(timed.output, m, times)) << timed.output;
    EXPECT_EQ(m[1], "cpu back end") << "timed frames are drawn as a player without a GPU sees them";
    EXPECT_EQ(m[2], "offscreen");
    const double median = std::stod(m[3]), p99 = std::stod(m[4]), worst = std::stod(m[5]);
    EXPECT_GT(median, 0.0);
    // All three come from one set of frame times, so they have to rise in this order whatever the
    // speed of the machine. No absolute limit is set on them.
    EXPECT_LE(median, p99);
    EXPECT_LE(p99, worst);
    EXPECT_GE(std::stoi(m[6]), 1);
    EXPECT_LE(std::stoi(m[6]), 240);
    // A frame over 33 ms is also over 16.7 ms, so the first count includes the second.
    EXPECT_GE(std::stoi(m[7]), std::stoi(m[8]));
    // Groups 9 and 10 are the worst frame on the way to the fight and the first fighting frame.
    // Both are frames of this run, so neither can exceed the overall worst.
    for (int flyingThenFighting : {9, 10}) {
        EXPECT_GT(std::stod(m[flyingThenFighting]), 0.0) << "the fight began within the run";
        EXPECT_LE(std::stod(m[flyingThenFighting]), worst);
    }
}

// A 16-bit stereo WAV file of `seconds` at 44.1 kHz: a second of two tones and some noise,
// over and over.
std::string tenMinuteWave(int seconds) {
    constexpr int kRate = 44100;
    // The amplitude changes from sample to sample, between 0.3 and just under 0.5: at i = 1, 7919
    // % 1000 is 919, which gives 0.3 + 0.2 * 0.919 = 0.4838.
    std::vector<std::int16_t> second = sineSamples(kRate, kRate, {440, 1760}, [](std::int64_t i) {
        return 0.3 + 0.2 * ((i * 7919) % 1000) / 1000.0;
    });
    // Two bytes for each value. At the 176400 bytes a second that the header declares, 600 seconds
    // make 105840000 bytes, which fits the 32-bit size field.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(second.size() * 2 * seconds);
    // The four dots hold the place of the RIFF size, which is written over them once the data size
    // is in.
    std::string wav = "RIFF....WAVEfmt ";
    // Appends the lowest `bytes` bytes of the value, low byte first as WAV wants them: `put(16,
    // 4)` gives 16, 0, 0, 0.
    auto put = [&wav](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wav += static_cast<char>(value >> (8 * i));
    };
    put(16, 4), put(1, 2), put(2, 2), put(kRate, 4), put(kRate * 4, 4), put(4, 2), put(16, 2);
    wav += "data";
    put(dataBytes, 4);
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus the
    // samples.
    for (int i = 0; i < 4; ++i) wav[4 + i] = static_cast<char>((dataBytes + 36) >> (8 * i));
    const std::string block(reinterpret_cast<const char*>(second.data()), second.size() * 2);
    for (int i = 0; i < seconds; ++i) wav += block;
    return wav;
}

// Ten minutes of stereo: one short CBR mp3's frames over and over, and a FLAC file that
// libsndfile's own tool writes from ten minutes of samples.
TEST(SimSoak, AGameOnATenMinuteStereoTrackStaysUnder300MBResident) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine say nothing of the game's own";
#endif
    TempFolder folder;
    std::ifstream in(audioFixture("tone_44k_stereo_no_header.mp3"), std::ios::binary);
    const std::string piece{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A fixture that cannot be opened reads as an empty string, and would otherwise end up as an
    // empty track.
    ASSERT_FALSE(piece.empty());
    // 390 * 1.54 s is about 600 s.
    constexpr int kCopies = 390;  // 1.54 s each
    std::string mp3;
    for (int i = 0; i < kCopies; ++i) mp3 += piece;
    folder.touch("ten minutes.mp3", mp3);
    folder.touch("ten minutes.wav", tenMinuteWave(600));
    const ToolRun convert =
        runTool("sndfile-convert " + quoted(folder.string() + "/ten minutes.wav") + " " +
                quoted(folder.string() + "/ten minutes.flac") + " 2>&1");
    ASSERT_EQ(convert.exitCode, 0) << convert.output;
    // Some 106 MB on disk that no later step reads.
    std::filesystem::remove(folder.path() / "ten minutes.wav");

    for (const char* name : {"ten minutes.mp3", "ten minutes.flac"}) {
        SCOPED_TRACE(name);
        ToolRun run = simulate("--track " + quoted((folder.path() / name).string()) +
                               " --seed 1 --frames 400 --games 1 --bot 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("stage 1: frames "), std::string::npos) << run.output;
        const std::string named = "game 1: " + (folder.path() / name).string() + "\n";
        // The first mention of the file must be the one inside the report's header line. An
        // earlier message naming it would give a smaller position and fail the comparison.
        EXPECT_EQ(run.output.find(name), named.find(name) + run.output.find(named))
            << "only the report names the track\n"
            << run.output;
        Usage usage;
        ASSERT_TRUE(usageAfter(run.output, 1, usage)) << run.output;
        // The limits apply to the peak, not to what is resident at the end, so memory freed before
        // the game ends still counts.
        EXPECT_GT(usage.peakMb, 100.0) << "the whole track was in memory: 106 MB of samples";
        EXPECT_LT(usage.peakMb, 300.0);
    }
}
