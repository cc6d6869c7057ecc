#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ToolRunSupport.h"

namespace fs = std::filesystem;

// Every replay kept in the repository plays back to its recorded result with this build. A
// change that makes one differ alters how games play: it raises the replay format version and
// records these again on purpose (README, "Replays and records").
TEST(CommittedReplays, EveryOnePlaysBackToItsRecordedResult) {
    const fs::path folder = fs::path(KESTRAVA_SOURCE_DIR) / "tests/fixtures/replay";
    std::vector<fs::path> replays;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".kreplay") replays.push_back(entry.path());
    ASSERT_FALSE(replays.empty()) << folder;
    for (const fs::path& replay : replays) {
        // From the source folder: the demo tracks in its PlayList/ are the replays' tracks.
        const ToolRun run =
            runTool("cd " + quoted(KESTRAVA_SOURCE_DIR) + " && " + quoted(KESTRAVA_SIM_TOOL) +
                    " --replay " + quoted(replay.string()) + " 2>&1");
        EXPECT_EQ(run.exitCode, 0) << replay.filename() << ":\n" << run.output;
        const std::string verdict = "\nreplay: the game matches the recording (";
        const auto at = run.output.find(verdict);
        ASSERT_NE(at, std::string::npos) << replay.filename() << ":\n" << run.output;
        // Every check the recording holds was made and matched.
        const std::string counts = run.output.substr(at + verdict.size());
        const auto of = counts.find(" of ");
        ASSERT_NE(of, std::string::npos) << counts;
        EXPECT_EQ(counts.substr(0, of), counts.substr(of + 4, counts.find(' ', of + 4) - of - 4))
            << replay.filename() << ": " << counts;
        EXPECT_NE(run.output.find("\nstage reached: Lv"), std::string::npos) << run.output;
    }
}
