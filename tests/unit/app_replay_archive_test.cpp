/*
 * Checks how finished games are kept on disk, using real files in temporary folders. The tests go
 * from the replay's file name, through pruning and name clashes in ReplayArchive, to GameArchive,
 * which keeps a track record and its replay together, and down to AtomicFile, which does the
 * writing. The hook set with AtomicFile::setBeforeRename runs between writing a file out and
 * giving it its name; tests use it to slip in a rival file or to kill the process there. The hook
 * and TrackRecords are shared by the whole process, so a test that sets them here in the parent
 * puts them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "ReplayTestSupport.h"
#include "TempFolder.h"
#include "app/replay/GameArchive.h"
#include "app/replay/ReplayArchive.h"
#include "music/TrackRecords.h"
#include "platform/system/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// A time in June 2025. tm_year counts from 1900 and tm_mon from 0, so at(3, 14, 5, 9) is what the
// names write as "2025-06-03 14-05-09".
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

// A file that cannot be opened reads as an empty string, so comparing it with expected text fails
// instead of throwing.
std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Lists files and folders alike, hidden ones too, without descending. It throws when the folder
// does not exist, so callers check first where that can happen.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(ReplayArchive, NamesSayWhenWhichTrackAndWhetherItSetARecord) {
    // The track's extension is dropped and the rest is held to 100 bytes. With 99 letters and the
    // three-byte 曲 the name is 102 bytes; a cut at 100 would split the character, so only the 99
    // letters stay.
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
        // The "mix [record]" case matters here: a track's own title must not make its replay pass
        // for a record, since records are spared from pruning.
        EXPECT_EQ(ReplayArchive::isRecordName(name), c.record) << name;
    }
    EXPECT_FALSE(ReplayArchive::isReplayName("notes.txt"));
    // The extension alone is not enough: without the date and time in front, a file is not taken
    // for one of the archive's.
    EXPECT_FALSE(ReplayArchive::isReplayName("my game.kreplay"));
}

TEST(ReplayArchive, TheNewestFiftyStayAndRecordsStayForGood) {
    TempFolder folder;
    // One old game per minute, 0 to 59, with records at 0 and 30; the game stored below is the
    // 61st.
    const Replay replay = replayOf(std::vector<ReplayFrame>(10));
    // Older games: a record-setting one among the oldest, and a file of the player's own.
    for (int i = 0; i < 60; ++i)
        folder.touch(ReplayArchive::fileName("t.mp3", i == 0 || i == 30, at(1, 0, i, 0)), "old");
    folder.touch("my notes.txt", "mine");
    // Named exactly like a replay, but a folder: it must survive the pruning.
    folder.makeFolder("2025-06-01 00-00-00 a folder.kreplay");

    const ReplayArchive archive(folder.string());
    std::string error;
    // The current time is later than the old games' 1 June 2025, which makes the new replay the
    // newest.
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
    // Fifty newest, plus game 0, a record too old to be among them. Game 30 is a record as well
    // but already counts in the fifty. That makes 53 with the player's two.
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
    // Only the first game's replay carries the mark; the worse game is kept without it.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), ReplayArchive::isRecordName), 1);
    EXPECT_EQ(TrackRecords::label(*TrackRecords::getInstance().find(replay.audioHash)), "Lv3");

    // The replays folder cannot be made: one line on stderr, and the record still counts.
    folder.touch("blocked", "a file where the folder should be");
    // "blocked" is a regular file, so no folder can be made beneath it, whatever the user's
    // permissions.
    const GameArchive blocked((folder.path() / "blocked" / "replays").string());
    testing::internal::CaptureStderr();
    // Level 4 beats the level 3 on record, so the label must change even though the replay is
    // lost.
    blocked.keep(replay, {4, false});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot keep this game's replay in"), std::string::npos) << said;
    EXPECT_EQ(TrackRecords::label(*TrackRecords::getInstance().find(replay.audioHash)), "Lv4");
    // Closed while the folder still exists, so the shared instance does not stay open on a file
    // that is about to go.
    TrackRecords::getInstance().close();
}

TEST(ReplayArchive, AnotherGameTakingTheNameMeanwhileKeepsItsReplayAndThisOneTakesTheNext) {
    TempFolder folder;
    const Replay replay = replayOf(std::vector<ReplayFrame>(10));
    const ReplayArchive archive(folder.string());
    const std::time_t now = std::time(nullptr);
    // The name store() should want first, made from the same time and record flag.
    const std::string first =
        ReplayArchive::fileName(replay.trackName, true, *std::localtime(&now));
    // Another game on the same track ends in the same second, between the check and the write.
    platform::AtomicFile::setBeforeRename([&] {
        // The hook runs again when the second name is tried; the check keeps the rival file from
        // being written twice.
        if (!fs::exists(folder.path() / first)) folder.touch(first, "the other game's replay");
    });
    std::string error;
    const auto written = archive.store(replay, true, now, error);
    // The hook refers to this test's locals and would outlive them, so it is cleared before
    // anything can fail and return.
    platform::AtomicFile::setBeforeRename({});
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(fileText(folder.path() / first), "the other game's replay");
    EXPECT_EQ(fs::path(*written).filename(),
              ReplayArchive::fileName(replay.trackName, true, *std::localtime(&now), 2));
    // The rival's replay and this one, and no temporary file, which namesIn() would list.
    EXPECT_EQ(namesIn(folder.path()).size(), 2u);
}

// A replay without its record is acceptable after a kill; a record without its replay is not.
// keep() writes more than one file, so the kill is tried at the first write and at the second,
// each in a forked child with a folder of its own.
TEST(GameArchive, AKillAtAnyPointNeverLeavesARecordWithoutItsReplayAndTheNextStartTidiesUp) {
    const Replay replay = replayOf(std::vector<ReplayFrame>(10));
    for (int killedAtWrite = 1; killedAtWrite <= 2; ++killedAtWrite) {
        TempFolder folder;
        const std::string records = (folder.path() / "records.txt").string();
        const std::string replays = (folder.path() / "replays").string();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Killed with the file written out, before it takes its name.
            int writes = 0;
            platform::AtomicFile::setBeforeRename([&] {
                // SIGKILL cannot be caught and runs no destructors, so the temporary file stays
                // behind as it would after a real kill.
                if (++writes == killedAtWrite) raise(SIGKILL);
            });
            TrackRecords::getInstance().open(records);
            GameArchive(replays).keep(replay, {3, false});
            _exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Also proves that the chosen write took place: had it not, the child would have exited
        // normally.
        ASSERT_TRUE(WIFSIGNALED(status)) << "killed at write " << killedAtWrite;

        // The next start.
        TrackRecords::getInstance().open(records);
        // Opening the records and building the archive are all the test does before it looks for
        // leftovers, so the tidying has to happen in these two.
        const GameArchive archive(replays);
        const bool hasRecord = TrackRecords::getInstance().find(replay.audioHash) != nullptr;
        std::set<std::string> kept;
        // Both folders are searched, because the records file and the replays are written in
        // different ones. The replays folder may not exist.
        for (const auto& folderName : {folder.path(), fs::path(replays)})
            if (fs::exists(folderName))
                for (const std::string& name : namesIn(folderName)) {
                    EXPECT_EQ(name.find(".tmp-"), std::string::npos)
                        << name << ", killed at write " << killedAtWrite;
                    if (ReplayArchive::isRecordName(name)) kept.insert(name);
                }
        // Without a record nothing is asked of the replays: one may or may not have been left.
        if (hasRecord) {
            EXPECT_EQ(kept.size(), 1u)
                << "a record without its replay, killed at write " << killedAtWrite;
        }
        TrackRecords::getInstance().close();
    }
}

// A refused write must give its reason and leave what was there alone; an accepted one must leave
// the error empty. Through a link the bytes land in the target, and the link itself stays a link.
TEST(AtomicFile, OnlyARegularFileIsReplacedAndALinkIsFollowedToWhereItPoints) {
    const struct {
        const char* what;
        std::function<void(const TempFolder&)> make;
        bool written;
        const char* error;
        const char* readBack;  // the file the bytes land in, from the folder
    } cases[] = {
        {"nothing there", [](const TempFolder&) {}, true, "", "out"},
        {"a file", [](const TempFolder& f) { f.touch("out", "old"); }, true, "", "out"},
        {"a folder", [](const TempFolder& f) { f.makeFolder("out"); }, false,
         "it is a folder, not a file", nullptr},
        {"a FIFO", [](const TempFolder& f) { mkfifo((f.path() / "out").c_str(), 0644); }, false,
         "it is a FIFO, not a file", nullptr},
        {"a link to a device",
         [](const TempFolder& f) { fs::create_symlink("/dev/null", f.path() / "out"); }, false,
         "it is a device, not a file", nullptr},
        {"a link to a file in another folder",
         [](const TempFolder& f) {
             f.makeFolder("real");
             f.touch("real/file", "old");
             // A relative target is resolved from the link's own folder, so this points to
             // real/file inside the temporary folder.
             fs::create_symlink("real/file", f.path() / "out");
         },
         true, "", "real/file"},
        {"a link to nothing yet",
         [](const TempFolder& f) {
             f.makeFolder("real");
             // The target does not exist yet, but its folder must, as the write creates only the
             // file.
             fs::create_symlink("real/new", f.path() / "out");
         },
         true, "", "real/new"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        c.make(folder);
        // symlink_status looks at the link itself; status would follow it and miss a link replaced
        // by a plain file.
        const fs::file_type before = fs::symlink_status(folder.path() / "out").type();
        std::string error;
        EXPECT_EQ(platform::AtomicFile::write((folder.path() / "out").string(), "new", error),
                  c.written)
            << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        if (c.readBack) {
            EXPECT_EQ(fileText(folder.path() / c.readBack), "new") << c.what;
        }
        const fs::file_type after = fs::symlink_status(folder.path() / "out").type();
        if (before != fs::file_type::not_found) {
            EXPECT_EQ(after, before) << c.what << ": what was there stays what it was";
        }
    }
}

TEST(AtomicFile, OnlyWhatDeadWritersLeftIsRemoved) {
    TempFolder folder;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    // The child must be reaped: until then it is a zombie, and its process id still counts as
    // existing.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child), alive = std::to_string(getpid());
    // The only one to go: hidden, made for a .kreplay file, and carrying the id of a process that
    // has ended. Each entry after it fails one condition: a live writer, another extension, no
    // leading dot, or being a folder.
    folder.touch(".out.kreplay.tmp-" + dead + "-0", "killed");
    folder.touch(".out.kreplay.tmp-" + alive + "-3", "still being written");
    folder.touch(".notes.txt.tmp-" + dead + "-0", "another program's");
    folder.touch("out.kreplay.tmp-" + dead + "-0", "not hidden: not ours");
    folder.makeFolder(".in.kreplay.tmp-" + dead + "-1");
    platform::AtomicFile::removeLeftovers(folder.string(), ".kreplay");
    EXPECT_EQ(namesIn(folder.path()),
              (std::set<std::string>{
                  ".out.kreplay.tmp-" + alive + "-3", ".notes.txt.tmp-" + dead + "-0",
                  "out.kreplay.tmp-" + dead + "-0", ".in.kreplay.tmp-" + dead + "-1"}));
}
