#include <gtest/gtest.h>

#include <string>

#include "AudioTestSupport.h"
#include "TempFolder.h"
#include "ToolRunSupport.h"

namespace {

// The shortest of the shipped tracks' games: the bot loses its last life in stage 2.
const std::string kTrack =
    quoted(std::string(KESTRAVA_SOURCE_DIR) + "/PlayList/03 Overdrive Bloom.mp3");

ToolRun simulate(const std::string& arguments) {
    return runTool("cd " + quoted(KESTRAVA_SOURCE_DIR) + " && " + quoted(KESTRAVA_SIM_TOOL) + " " +
                   arguments + " 2>/dev/null");
}

std::string reached(const std::string& report) {
    const auto at = report.find("stage reached: Lv");
    return at == std::string::npos ? "" : report.substr(at, report.find('\n', at) - at);
}

}  // namespace

TEST(SimGame, WithoutInputTheBossTakesEveryLifeInTheFirstStageTheSameWayTwice) {
    TempFolder folder;
    folder.touch("idle.txt", "1 z\n2\n3 z\n4\n");  // title and track, then hands off
    const std::string arguments = "--track " + kTrack + " --seed 3 --frames 900 --script " +
                                  quoted((folder.path() / "idle.txt").string());
    const ToolRun first = simulate(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(reached(first.output), "stage reached: Lv0") << first.output;
    EXPECT_NE(first.output.find("hits 3\n"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("game ended: no lives left\nresult still shown after 900 frames\n"),
              std::string::npos)
        << first.output;
    EXPECT_EQ(simulate(arguments).output, first.output);
}

TEST(SimGame, TheBotGetsFurtherThanAPlayerWhoDoesNothing) {
    const ToolRun bot = simulate("--track " + kTrack + " --seed 3 --frames 6000 --bot");
    ASSERT_EQ(bot.exitCode, 0) << bot.output;
    const std::string stage = reached(bot.output);
    ASSERT_EQ(stage.rfind("stage reached: Lv", 0), 0u) << bot.output;
    EXPECT_GE(std::stoi(stage.substr(17)), 1) << bot.output;
    EXPECT_NE(bot.output.find("game ended: "), std::string::npos) << bot.output;
    // Every stage the boss fought, it fired.
    EXPECT_EQ(bot.output.find("bullets created 0,"), std::string::npos) << bot.output;
}

// The three-second tone track in each format: a whole game, from the title through the fight
// and its result back to the title, with no input but the taps that pick the track and leave
// the result. The lossless formats play the very same game.
TEST(SimGame, AWholeGameOnEveryFormatTheLosslessOnesAlike) {
    TempFolder folder;
    folder.touch("whole.txt", "1 z\n2\n3 z\n4\n800 z\n801\n900 z\n901\n1000 z\n1001\n");
    std::string wav;
    for (const char* format : {"wav", "flac", "ogg", "opus", "mp3"}) {
        SCOPED_TRACE(format);
        const std::string track = audioFixture(std::string("bands_48k_stereo.") + format);
        const ToolRun run =
            runTool("cd " + quoted(KESTRAVA_SOURCE_DIR) + " && " + quoted(KESTRAVA_SIM_TOOL) +
                    " --track " + quoted(track) + " --seed 3 --frames 1100 --script " +
                    quoted((folder.path() / "whole.txt").string()) + " 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find(track), std::string::npos) << "nothing said of the track\n"
                                                             << run.output;
        EXPECT_NE(run.output.find("game ended: no lives left\nback at the title after "),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("game by band: 0 0 0 0 0,"), std::string::npos)
            << "the boss fired\n"
            << run.output;
        if (wav.empty()) wav = run.output;
        if (std::string(format) == "flac") {
            EXPECT_EQ(run.output, wav);
        }
    }
}
