#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "ReplayTestSupport.h"
#include "TempFolder.h"
#include "app/replay/GameArchive.h"
#include "app/replay/ReplayArchive.h"
#include "music/TrackRecords.h"

namespace fs = std::filesystem;

namespace {

std::tm at(int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = 2025 - 1900;
    when.tm_mon = 5;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(ReplayArchive, NamesSayWhenWhichTrackAndWhetherItSetARecord) {
    const struct {
        std::string track;
        bool record;
        int copy;
        std::string name;
    } cases[] = {
        {"01 Neon Kestrel.mp3", false, 1, "2025-06-03 14-05-09 01 Neon Kestrel.kreplay"},
        {"01 Neon Kestrel.mp3", true, 1, "2025-06-03 14-05-09 01 Neon Kestrel [record].kreplay"},
        {"01 Neon Kestrel.mp3", false, 2, "2025-06-03 14-05-09 01 Neon Kestrel (2).kreplay"},
        // Only the archive writes the mark: brackets in a track's name become parentheses.
        {"mix [record].mp3", false, 1, "2025-06-03 14-05-09 mix (record).kreplay"},
        {"line\nbreak\x7f.flac", false, 1, "2025-06-03 14-05-09 line_break_.kreplay"},
        {std::string(120, 'a') + ".mp3", false, 1,
         "2025-06-03 14-05-09 " + std::string(100, 'a') + ".kreplay"},
        // Cut between whole characters.
        {std::string(99, 'a') + "曲.mp3", false, 1,
         "2025-06-03 14-05-09 " + std::string(99, 'a') + ".kreplay"},
    };
    for (const auto& c : cases) {
        const std::string name =
            ReplayArchive::fileName(c.track, c.record, at(3, 14, 5, 9), c.copy);
        EXPECT_EQ(name, c.name) << c.track;
        EXPECT_TRUE(ReplayArchive::isReplayName(name)) << name;
        EXPECT_EQ(ReplayArchive::isRecordName(name), c.record) << name;
    }
    EXPECT_FALSE(ReplayArchive::isReplayName("notes.txt"));
    EXPECT_FALSE(ReplayArchive::isReplayName("my game.kreplay"));
}

TEST(ReplayArchive, TheNewestFiftyStayAndRecordsStayForGood) {
    TempFolder folder;
    const Replay replay = replayOf(std::vector<ReplayFrame>(10));
    // Older games: a record-setting one among the oldest, and a file of the player's own.
    for (int i = 0; i < 60; ++i)
        folder.touch(ReplayArchive::fileName("t.mp3", i == 0 || i == 30, at(1, 0, i, 0)), "old");
    folder.touch("my notes.txt", "mine");
    folder.makeFolder("2025-06-01 00-00-00 a folder.kreplay");

    const ReplayArchive archive(folder.string());
    std::string error;
    const std::time_t later = std::time(nullptr);
    const auto written = archive.store(replay, false, later, error);
    ASSERT_TRUE(written) << error;

    const std::set<std::string> left = namesIn(folder.path());
    EXPECT_TRUE(left.count(fs::path(*written).filename().string()));
    EXPECT_TRUE(left.count("my notes.txt"));
    EXPECT_TRUE(left.count("2025-06-01 00-00-00 a folder.kreplay"));
    // The 50 newest are the new one and games 11 to 59; records stay whatever their age.
    for (int i = 0; i < 60; ++i) {
        const bool record = i == 0 || i == 30;
        const std::string name = ReplayArchive::fileName("t.mp3", record, at(1, 0, i, 0));
        EXPECT_EQ(left.count(name) == 1, record || i >= 11) << name;
    }
    EXPECT_EQ(left.size(), 50u + 1 + 2);  // and the player's own two

    // It reads back as the game it was.
    std::string reason;
    const auto back = Replay::load(*written, reason);
    ASSERT_TRUE(back) << reason;
    EXPECT_EQ(back->frames, replay.frames);
}

TEST(GameArchive, AGameKeepsItsRecordAndReplayAndAFailedWriteIsSaidOnce) {
    TempFolder folder;
    TrackRecords::getInstance().open((folder.path() / "records.txt").string());
    Replay replay = replayOf(std::vector<ReplayFrame>(10));
    const GameArchive archive((folder.path() / "replays").string());
    archive.keep(replay, {3, false});  // the track's first game: a record
    archive.keep(replay, {1, false});  // a worse one
    std::set<std::string> names = namesIn(folder.path() / "replays");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), ReplayArchive::isRecordName), 1);
    EXPECT_EQ(TrackRecords::label(*TrackRecords::getInstance().find(replay.audioHash)), "Lv3");

    // The replays folder cannot be made: one line on stderr, and the record still counts.
    folder.touch("blocked", "a file where the folder should be");
    const GameArchive blocked((folder.path() / "blocked" / "replays").string());
    testing::internal::CaptureStderr();
    blocked.keep(replay, {4, false});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot keep this game's replay in"), std::string::npos) << said;
    EXPECT_EQ(TrackRecords::label(*TrackRecords::getInstance().find(replay.audioHash)), "Lv4");
    TrackRecords::getInstance().close();
}
