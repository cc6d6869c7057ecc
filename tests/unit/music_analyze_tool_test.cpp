#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "TempFolder.h"
#include "ToolRunSupport.h"

namespace {

ToolRun analyze(const std::string& arguments) {
    return runTool(quoted(KESTRAVA_ANALYZE_TOOL) + " " + arguments + " 2>&1");
}

// The counts of one band's row, level 0 first.
std::vector<long> bandRow(const std::string& output, int band) {
    std::istringstream lines(output);
    std::string line;
    const std::string start = "band " + std::to_string(band) + " ";
    while (std::getline(lines, line)) {
        if (line.rfind(start, 0) != 0) continue;
        std::istringstream fields(line.substr(line.find("  ")));
        std::string range;
        fields >> range;
        std::vector<long> counts;
        for (long count; fields >> count;) counts.push_back(count);
        return counts;
    }
    return {};
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
    auto be32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    return {be32(16), be32(20)};
}

TEST(AnalyzeTool, CountsFiringFramesPerBandAndLevelAndDrawsThem) {
    TempFolder folder;
    const std::string picture = (folder.path() / "swell.png").string();
    ToolRun run = analyze(quoted(audioFixture("swell_44k_mono.mp3")) + " --level 10 --png " + quoted(picture));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("44100 Hz, mono"), std::string::npos) << run.output;

    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.output, match, std::regex(R"(\((\d+) sample frames\))")));
    const long trackFrames = std::stol(match[1]);
    ASSERT_TRUE(std::regex_search(run.output, match, std::regex(R"(Analysis: (\d+) frames at 60 fps)")));
    const long frames = std::stol(match[1]);
    EXPECT_EQ(frames, (trackFrames * 60 + 44099) / 44100);

    for (int band = 0; band < 5; ++band) {
        SCOPED_TRACE(band);
        std::vector<long> counts = bandRow(run.output, band);
        ASSERT_EQ(counts.size(), 16u) << run.output;
        for (long count : counts) {
            EXPECT_GE(count, 0);
            EXPECT_LE(count, frames);
        }
    }
    // The 1 kHz tone swells four times for 18 frames: the lowest band fires on its rises
    // (trigger 5 = level 10) in each swell.
    EXPECT_GE(bandRow(run.output, 0)[10], 4) << run.output;

    auto [width, height] = pngSize(picture);
    EXPECT_EQ(width, frames);  // short enough for a column per frame
    EXPECT_EQ(height, 5 * 14 + 2 + 512);
}

TEST(AnalyzeTool, RefusesWhatItCannotAnalyseWithAMessageAndAFailingExit) {
    TempFolder folder;
    const std::string track = quoted(audioFixture("swell_44k_mono.mp3"));
    struct Case {
        std::string arguments;
        int exitCode;
        const char* says;
    };
    const Case kCases[] = {
        {"", 2, "no track given"},
        {track + " --level 16", 2, "--level needs"},
        {track + " --level two", 2, "--level needs"},
        {track + " --loud", 2, "unexpected argument"},
        {track + " " + track, 2, "unexpected argument"},
        {quoted((folder.path() / "missing.mp3").string()), 1, "missing.mp3"},
        {quoted(audioFixture("bad_png_renamed.mp3")), 1, "no MPEG audio"},
        {track + " --png " + quoted((folder.path() / "no/such/folder.png").string()), 1, "cannot write"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arguments);
        ToolRun run = analyze(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

}  // namespace
