#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "ToolRunSupport.h"
#include "app/replay/Replay.h"
#include "app/replay/ReplayArchive.h"
#include "music/TrackRecords.h"

namespace fs = std::filesystem;

namespace {

const std::string kFirst = "01 Neon Kestrel.mp3";
const std::string kSecond = "02 Spectral Drift.mp3";

// Starts `command` through the shell and returns at once.
pid_t start(const std::string& command) {
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

int waitFor(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

// Two games of the simulator, which keeps records and replays as the game does, started at
// once on the same player's folder and as long as each other, so they end together.
TEST(SimTool, TwoGamesEndingTogetherKeepEveryRecordAndEveryReplay) {
    TempFolder scratch;
    // The boss takes every life in stage 1; the result shows well within the frames.
    scratch.touch("idle.txt", "1 z\n2\n3 z\n4\n");
    constexpr int kPairs = 25;
    for (int pair = 0; pair < kPairs; ++pair) {
        // Two tracks, and then one track for both, whose replays end in the same second.
        const bool sameTrack = pair % 2 == 1;
        const std::string tracks[] = {kFirst, sameTrack ? kFirst : kSecond};
        const fs::path home = scratch.path() / ("home-" + std::to_string(pair));
        std::vector<pid_t> games;
        for (const std::string& track : tracks)
            games.push_back(start(
                "cd " + quoted(KESTRAVA_SOURCE_DIR) + " && XDG_DATA_HOME=" + quoted(home.string()) +
                " timeout 120 " + quoted(KESTRAVA_SIM_TOOL) + " --track " +
                quoted("PlayList/" + track) + " --seed 3 --frames 900 --script " +
                quoted((scratch.path() / "idle.txt").string()) + " --keep >/dev/null 2>" +
                quoted(home.string() + "-" + std::to_string(games.size()) + ".stderr")));
        for (std::size_t i = 0; i < games.size(); ++i)
            EXPECT_EQ(waitFor(games[i]), 0)
                << "pair " << pair << ": "
                << fileText(home.string() + "-" + std::to_string(i) + ".stderr");

        std::vector<TrackRecords::BadLine> bad;
        const TrackRecords::Table records =
            TrackRecords::parse(fileText(home / "kestrava" / "records.txt"), bad);
        EXPECT_TRUE(bad.empty()) << "pair " << pair;
        std::set<std::string> named;
        for (const auto& [hash, record] : records) {
            named.insert(record.track);
            EXPECT_EQ(TrackRecords::label(record), "Lv0") << "pair " << pair;
        }
        EXPECT_EQ(named, std::set<std::string>(std::begin(tracks), std::end(tracks)))
            << "pair " << pair << ": a record was lost";

        // Every game's replay, each whole and of its own track; one record mark per record.
        std::multiset<std::string> replayed;
        int marked = 0;
        for (const auto& entry : fs::directory_iterator(home / "kestrava" / "replays")) {
            std::string reason;
            const auto replay = Replay::load(entry.path().string(), reason);
            ASSERT_TRUE(replay) << entry.path() << ": " << reason;
            replayed.insert(replay->trackName);
            marked += ReplayArchive::isRecordName(entry.path().filename().string());
        }
        EXPECT_EQ(replayed, std::multiset<std::string>(std::begin(tracks), std::end(tracks)))
            << "pair " << pair << ": a replay was lost";
        EXPECT_EQ(marked, static_cast<int>(named.size())) << "pair " << pair;
    }
}
