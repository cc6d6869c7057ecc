/*
 * Runs the built kestrava-analyze program as a separate process and checks its exit code, its text
 * and the size of the PNG it writes. analyze() sends a command line through the shell and gathers
 * both output streams; bandRow(), pngSize() and regular expressions then pick the numbers out.
 * Expected values are mostly derived from other numbers in the same report, such as frames from
 * sample frames, so the tests do not depend on fixed lengths of the tracks.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "TempFolder.h"

namespace {

struct ToolRun {
    // Stays -1 when the process could not be started, and is -1 too when it did not exit normally,
    // for example after a signal.
    int exitCode = -1;
    std::string output;  // stdout, then stderr
    std::string errors;  // stderr alone
};

// The arguments go into the shell command as they are, so the caller must quote paths. popen()
// pipes stdout alone; stderr is redirected to a temporary file and appended afterwards, which
// means output does not show how the two streams were interleaved.
ToolRun analyze(const std::string& arguments) {
    ToolRun run;
    TempFolder folder;
    const std::string errorFile = (folder.path() / "stderr").string();
    std::string command =
        std::string("'") + KESTRAVA_ANALYZE_TOOL + "' " + arguments + " 2>'" + errorFile + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n;
    // Reads to the end of the stream before closing, so the tool is not cut off while it is still
    // writing.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    // pclose() waits for the process to end, so the error file is complete when it is read below.
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errors(errorFile);
    run.errors.assign(std::istreambuf_iterator<char>(errors), {});
    run.output += run.errors;
    return run;
}

// Single quotes keep a path with spaces, such as the demo track's, as one shell argument. The text
// itself must not contain a single quote.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The counts of one band's row, level 0 first.
std::vector<long> bandRow(const std::string& output, int band) {
    std::istringstream lines(output);
    std::string line;
    // The space at the end keeps band 1 from matching a row for band 10.
    const std::string start = "band " + std::to_string(band) + " ";
    while (std::getline(lines, line)) {
        if (line.rfind(start, 0) != 0) continue;
        // Skips the row's label up to the first double space. The next word is the frequency
        // range, which is read and dropped; the numbers after it are the counts.
        std::istringstream fields(line.substr(line.find("  ")));
        std::string range;
        fields >> range;
        std::vector<long> counts;
        for (long count; fields >> count;) counts.push_back(count);
        return counts;
    }
    // An unknown band gives an empty list, so check the size before indexing.
    return {};
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A PNG starts with an 8 byte signature, then the length and name of its first chunk, 4 bytes
    // each. Width and height follow at offsets 16 and 20, high byte first. A missing or shorter
    // file sets the stream's fail state and gives 0 by 0.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
    auto be32 = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    return {be32(16), be32(20)};
}

TEST(AnalyzeTool, CountsFiringFramesPerBandAndLevelAndDrawsThem) {
    TempFolder folder;
    const std::string picture = (folder.path() / "swell.png").string();
    ToolRun run = analyze(quoted(audioFixture("swell_44k_mono.mp3")) + " --level 10 --png " +
                          quoted(picture));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("44100 Hz, mono"), std::string::npos) << run.output;

    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.output, match, std::regex(R"(\((\d+) sample frames\))")));
    // The match refers into run.output and is overwritten by the next search, so its number is
    // taken out at once.
    const long trackFrames = std::stol(match[1]);
    ASSERT_TRUE(
        std::regex_search(run.output, match, std::regex(R"(Analysis: (\d+) frames at 60 fps)")));
    const long frames = std::stol(match[1]);
    // Division rounded up: 44100 sample frames give 60 analysis frames, and 44101 give 61, so a
    // partial last frame counts.
    EXPECT_EQ(frames, (trackFrames * 60 + 44099) / 44100);

    for (int band = 0; band < 5; ++band) {
        SCOPED_TRACE(band);
        std::vector<long> counts = bandRow(run.output, band);
        // Stops the test on a missing row, which also guards the index 10 used after the loop.
        ASSERT_EQ(counts.size(), 16u) << run.output;
        for (long count : counts) {
            EXPECT_GE(count, 0);
            EXPECT_LE(count, frames);
        }
    }
    // The 1 kHz tone swells four times for 18 frames: the lowest band fires on its rises
    // (trigger 5 = level 10) in each swell.
    EXPECT_GE(bandRow(run.output, 0)[10], 4) << run.output;

    ASSERT_TRUE(std::regex_search(run.output, match, std::regex(R"(Picture: .* \((\d+)x(\d+),)")));
    auto [width, height] = pngSize(picture);
    EXPECT_EQ(width, std::stoi(match[1]));
    EXPECT_EQ(height, std::stoi(match[2]));
    EXPECT_GT(height, 5 * 14 + 512);  // strips, spectrogram, axes and legend

    // A short track gets a column per frame; --width sets the columns, the margins stay.
    const std::string narrow = (folder.path() / "narrow.png").string();
    ToolRun narrowRun = analyze(quoted(audioFixture("swell_44k_mono.mp3")) + " --png " +
                                quoted(narrow) + " --width 40");
    ASSERT_EQ(narrowRun.exitCode, 0) << narrowRun.output;
    // Both pictures have the same margins, so they cancel out: (margins + frames) - (margins +
    // 40).
    EXPECT_EQ(width - pngSize(narrow).first, frames - 40);
    EXPECT_EQ(pngSize(narrow).second, height);
}

TEST(AnalyzeTool, PictureWidthFollowsTheTracksLength) {
    TempFolder folder;
    const std::string picture = (folder.path() / "demo.png").string();
    const std::string demo = std::string(KESTRAVA_SOURCE_DIR) + "/PlayList/01 Neon Kestrel.mp3";
    ToolRun run = analyze(quoted(demo) + " --png " + quoted(picture));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.output, match, std::regex(R"(Analysis: (\d+) frames)")));
    const long frames = std::stol(match[1]);
    // At 60 frames a second this is more than 40 seconds of track.
    ASSERT_GT(frames, 3 * 800) << "the demo track is long enough to fold frames";

    const std::string shortPicture = (folder.path() / "short.png").string();
    ToolRun shortRun =
        analyze(quoted(audioFixture("swell_44k_mono.mp3")) + " --png " + quoted(shortPicture));
    ASSERT_EQ(shortRun.exitCode, 0) << shortRun.output;
    ASSERT_TRUE(std::regex_search(shortRun.output, match, std::regex(R"(Analysis: (\d+) frames)")));
    const long shortFrames = std::stol(match[1]);
    // About 20 columns a second of track: three frames to a column.
    EXPECT_EQ(pngSize(picture).first - pngSize(shortPicture).first, frames / 3 - shortFrames);
}

TEST(AnalyzeTool, HelpPrintsTheUsageAndSucceeds) {
    ToolRun run = analyze("--help");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // rfind() with position 0 can match at the very start only, so this tests that the text begins
    // with the usage line.
    EXPECT_EQ(run.output.rfind("usage: kestrava-analyze TRACK ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("--width"), std::string::npos) << run.output;
}

// The report from the format line on: the tool's first line names the file.
std::string afterName(const std::string& output) { return output.substr(output.find('\n') + 1); }

TEST(AnalyzeTool, TakesEveryFormatAndReportsLosslessOnesAlike) {
    ToolRun wav = analyze(quoted(audioFixture("bands_48k_stereo.wav")));
    ASSERT_EQ(wav.exitCode, 0) << wav.output;
    for (const char* format : {"flac", "ogg", "opus", "mp3"}) {
        SCOPED_TRACE(format);
        ToolRun run = analyze(quoted(audioFixture(std::string("bands_48k_stereo.") + format)));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // 144000 sample frames at 48000 Hz are exactly 3 seconds. The lossy formats must report
        // this too, so padding added by an encoder may not show up in the length.
        EXPECT_NE(run.output.find("48000 Hz, stereo, 0:03.000 (144000 sample frames)"),
                  std::string::npos)
            << run.output;
        // FLAC decodes to the same samples as the WAV, so the whole report has to agree. Lossy
        // formats change the samples and may differ in the counts.
        if (std::string(format) == "flac") {
            EXPECT_EQ(afterName(run.output), afterName(wav.output));
        }
    }
}

TEST(AnalyzeTool, RefusesWhatItCannotAnalyseWithAMessageAndAFailingExit) {
    TempFolder folder;
    const std::string track = quoted(audioFixture("swell_44k_mono.mp3"));
    struct Case {
        std::string arguments;
        int exitCode;
        const char* says;
    };
    // Exit code 2 stands for a command line the tool rejects, 1 for a file it cannot read, analyse
    // or write. Level 16 is the first one past the 16 levels, 0 to 15.
    const Case kCases[] = {
        {"", 2, "no track given"},
        {track + " --level 16", 2, "--level needs"},
        {track + " --level two", 2, "--level needs"},
        {track + " --png x.png --width 0", 2, "--width needs"},
        {track + " --width 100", 2, "give --png too"},
        {track + " --loud", 2, "unexpected argument"},
        {track + " " + track, 2, "unexpected argument"},
        {quoted((folder.path() / "missing.mp3").string()), 1, "missing.mp3"},
        {quoted(audioFixture("bad_png_renamed.mp3")), 1, "a PNG picture"},
        {track + " --png " + quoted((folder.path() / "no/such/folder.png").string()), 1,
         "cannot write"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arguments);
        ToolRun run = analyze(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        // Checks stderr alone, line by line, because stdout carries the report and has no such
        // prefix.
        std::istringstream lines(run.errors);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.rfind("kestrava-analyze: ", 0), 0u)
                << "every message names the tool: " << line;
    }
}

}  // namespace
