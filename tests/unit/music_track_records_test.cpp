/*
 * These tests play out the life of a records file: games are offered to the one `TrackRecords`
 * instance, the file is read back from disk, and opening the path again stands for a later start
 * of the game. The fixture opens the store on a file in a temporary folder and closes it
 * afterwards, since the instance outlives each test. Forked children stand in for killed games,
 * games running side by side and games that might hang. They leave through `_exit` or a signal, so
 * the fixture is torn down in the parent alone.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "music/TrackRecords.h"
#include "platform/system/AtomicFile.h"

namespace {

// Binary mode keeps line ends and stray bytes as they are on disk. A file that cannot be opened
// gives an empty string, which is what the first game of a test sees before anything was written.
std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class TrackRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { records().open(path().string()); }
    void TearDown() override {
        // The hook is static and would otherwise stay set for the tests that follow.
        platform::AtomicFile::setBeforeRename({});
        records().close();
    }
    static TrackRecords& records() { return TrackRecords::getInstance(); }
    std::filesystem::path path() const { return folder.path() / "records.txt"; }
    // An empty string means no record at all, which differs from "Lv0", the record of a game
    // without a stage won.
    std::string shown(const std::string& name) const {
        const TrackRecords::Record* record = records().findByName(name);
        return record ? TrackRecords::label(*record) : "";
    }

    // Files of the folder but the records and their lock.
    std::vector<std::filesystem::path> leftovers() const {
        // An unfinished write shows up here, as do copies of damaged files. The lock file is
        // expected to stay, so it does not count.
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path() != path() && entry.path().filename() != ".records.txt.lock")
                found.push_back(entry.path());
        return found;
    }

    // A new folder for each test, made before `SetUp` runs and destroyed after `TearDown`, so the
    // records are closed before their folder goes.
    TempFolder folder;
};

}  // namespace

TEST_F(TrackRecordsTest, AGameThatBeatsTheRecordRaisesItOnceAndAWorseOneLeavesIt) {
    constexpr std::uint64_t kA = 0xA, kB = 0xB;
    const struct {
        std::uint64_t track;
        const char* name;
        int stage;
        bool perfect;
        bool raises;
        const char* shownA;  // what the list shows beside "a.mp3" afterwards
    } games[] = {
        {kA, "a.mp3", 2, false, true, "Lv2"},      // a first game always sets the record
        {kA, "a.mp3", 1, false, false, "Lv2"},     // worse
        {kA, "a.mp3", 2, false, false, "Lv2"},     // as good
        {kA, "a.mp3", 3, false, true, "Lv3"},      // one more stage won
        {kA, "a.mp3", 3, false, false, "Lv3"},     // ...raises it once only
        {kA, "a.mp3", 10, false, true, "Lv10"},    // all cleared, a life lost
        {kA, "a.mp3", 10, true, true, "PERFECT"},  // all cleared without losing one
        {kA, "a.mp3", 10, false, false, "PERFECT"},
        {kB, "b.mp3", 0, false, true, "PERFECT"},  // another track has its own
    };
    // The rows build on each other: each game is judged against the record left by those before
    // it, so their order matters.
    for (const auto& game : games) {
        const std::string before = contents(path());
        EXPECT_EQ(records().offer(game.track, game.name, game.stage, game.perfect), game.raises)
            << game.name << " Lv" << game.stage;
        EXPECT_EQ(shown("a.mp3"), game.shownA) << game.name << " Lv" << game.stage;
        // Written exactly when it changed, and always what is known.
        if (!game.raises) {
            // Comparing the whole file shows that a game which raises nothing leaves its bytes
            // unchanged.
            EXPECT_EQ(contents(path()), before);
        }
        std::vector<TrackRecords::BadLine> bad;
        const auto onDisk = TrackRecords::parse(contents(path()), bad);
        EXPECT_TRUE(bad.empty());
        // Parsing and formatting again must give the same bytes, so the file holds nothing that
        // `parse` would drop or `format` would write differently.
        EXPECT_EQ(TrackRecords::format(onDisk), contents(path()));
    }
    EXPECT_EQ(shown("b.mp3"), "Lv0");
    EXPECT_EQ(shown("never played.mp3"), "");

    // Read back by a later start.
    records().open(path().string());
    // Opening the same path again reads the file, so these answers no longer rest on what the
    // offers left in memory.
    EXPECT_EQ(shown("a.mp3"), "PERFECT");
    EXPECT_EQ(shown("b.mp3"), "Lv0");
}

TEST_F(TrackRecordsTest, ARenamedTrackKeepsItsRecordAndAReplacedOneGetsItsOwn) {
    records().offer(0xA, "a.mp3", 4, false);
    // Renamed: the same music under a new name, found by its audio.
    EXPECT_FALSE(records().offer(0xA, "a (remaster).mp3", 1, false));
    // The game at stage 1 did not raise the record of 4, yet the new name was taken over and the
    // old one no longer finds anything.
    EXPECT_EQ(shown("a (remaster).mp3"), "Lv4");
    EXPECT_EQ(shown("a.mp3"), "");
    // Other music saved under that name: the list shows the music the file holds now.
    EXPECT_TRUE(records().offer(0xC, "a (remaster).mp3", 1, false));
    EXPECT_EQ(shown("a (remaster).mp3"), "Lv1");
    // Both records now belong to the same file name, but the older one stays reachable by its hash
    // and keeps its stage.
    ASSERT_NE(records().find(0xA), nullptr);
    EXPECT_EQ(records().find(0xA)->stage, 4);
    records().open(path().string());
    EXPECT_EQ(records().find(0xA)->stage, 4);
    // The choice between the two records must survive a reload, so it has to follow from what the
    // file holds and not from the order of offers in memory.
    EXPECT_EQ(shown("a (remaster).mp3"), "Lv1");
}

TEST(TrackRecordsText, OddNamesComeBackAndOnlyDamagedLinesAreLeftOut) {
    // Tabs separate fields and newlines end records, so names containing them, or the backslash
    // used for escapes, must be escaped to survive the round trip. The hashes cover the largest
    // 64-bit value and 1, which needs leading zeros to fill 16 digits.
    const TrackRecords::Table table = {
        {0x0123456789abcdefull, {10, true, "tab\there, newline\nthere, back\\slash"}},
        {0xffffffffffffffffull, {0, false, "曲 #1.mp3"}},
        {0x1ull, {7, false, ""}},
    };
    std::vector<TrackRecords::BadLine> bad;
    EXPECT_EQ(TrackRecords::parse(TrackRecords::format(table), bad), table);
    EXPECT_TRUE(bad.empty());

    const std::string hash = "0123456789abcdef\t";
    // A good line added to every case, before or after the damage, to show that a bad line does
    // not take its neighbours with it.
    const std::string other = "00000000000000ff\tLv2\tb.mp3\n";
    using Bad = std::vector<TrackRecords::BadLine>;
    const struct {
        const char* what;
        std::string text;
        Bad bad;
        std::string shownA;  // what "a.mp3" keeps
    } cases[] = {
        {"no hash",
         "# comment\n\nzz\tLv1\ta.mp3\n" + other,
         {{3, "no audio hash of 16 hex digits"}},
         ""},
        {"a short hash",
         "0123456789abcde\tLv1\ta.mp3\n" + other,
         {{1, "no audio hash of 16 hex digits"}},
         ""},
        {"Lv11", hash + "Lv11\ta.mp3\n" + other, {{1, "no best of Lv0 to Lv10 or PERFECT"}}, ""},
        {"Lv01", hash + "Lv01\ta.mp3\n" + other, {{1, "no best of Lv0 to Lv10 or PERFECT"}}, ""},
        {"Lv-1", hash + "Lv-1\ta.mp3\n" + other, {{1, "no best of Lv0 to Lv10 or PERFECT"}}, ""},
        {"perfect",
         hash + "perfect\ta.mp3\n" + other,
         {{1, "no best of Lv0 to Lv10 or PERFECT"}},
         ""},
        {"two fields", hash + "Lv1 a.mp3\n" + other, {{1, "not three fields between tabs"}}, ""},
        {"a line cut short", other + hash + "Lv", {{2, "not three fields between tabs"}}, ""},
        {"an unknown escape",
         hash + "Lv1\ta\\q.mp3\n" + other,
         {{1, "a file name with an unknown escape"}},
         ""},
        {"binary",
         other + std::string("\0\0\0\x7f\n", 5) + hash + "Lv3\ta.mp3\n",
         {{2, "not three fields between tabs"}},
         "Lv3"},
        // Not damage: what editors and joined files make of good records.
        {"a byte order mark", "\xEF\xBB\xBF" + hash + "Lv4\ta.mp3\n" + other, {}, "Lv4"},
        {"CRLF line ends",
         hash + "Lv4\ta.mp3\r\n" + other.substr(0, other.size() - 1) + "\r\n",
         {},
         "Lv4"},
        {"a track twice, the better second",
         hash + "Lv1\tx.mp3\n" + other + hash + "Lv5\ta.mp3\n",
         {},
         "Lv5"},
        {"a track twice, the better first",
         hash + "Lv5\ta.mp3\n" + other + hash + "Lv1\tx.mp3\n",
         {},
         "Lv5"},
    };
    for (const auto& c : cases) {
        // The same `bad` list goes into every call without being cleared. The comparison below
        // therefore also requires `parse` to replace what the previous case left.
        const TrackRecords::Table parsed = TrackRecords::parse(c.text, bad);
        EXPECT_EQ(bad, c.bad) << c.what;
        // The good lines still count, their names as they were written.
        ASSERT_TRUE(parsed.count(0xff)) << c.what;
        EXPECT_EQ(parsed.at(0xff), (TrackRecords::Record{2, false, "b.mp3"})) << c.what;
        const auto a = parsed.find(0x0123456789abcdefull);
        EXPECT_EQ(a == parsed.end() ? "" : TrackRecords::label(a->second), c.shownA) << c.what;
        if (a != parsed.end()) {
            // Where a track appears twice, the name comes with the better result: "Lv5 a.mp3"
            // followed by "Lv1 x.mp3" keeps both Lv5 and a.mp3, and so does the reverse order.
            EXPECT_EQ(a->second.track, "a.mp3") << c.what;
        }
    }
}

TEST_F(TrackRecordsTest, DamagedLinesAreSetAsideInANewFileAndTheGoodOnesStillCount) {
    // Closed first, so that the damaged file is put in place while the store is not using the path
    // and is then met by a fresh open.
    records().close();
    const std::string damaged =
        "0123456789abcdef\tLv4\ta.mp3\nthis line is not a record\n"
        "00000000000000ff\tLv11\tb.mp3\n";
    // Earlier copies set aside in this second and the next stay as they are.
    std::vector<std::string> earlier;
    // The names a copy would get now or a second later are already taken, so the store has to find
    // another name instead of overwriting one.
    for (std::time_t when = std::time(nullptr); when <= std::time(nullptr) + 1; ++when) {
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&when));
        earlier.push_back(std::string("records.damaged-") + stamp + ".txt");
        folder.touch(earlier.back(), "an earlier copy");
    }
    folder.touch("records.txt", damaged);
    testing::internal::CaptureStderr();
    records().open(path().string());
    const std::string said = testing::internal::GetCapturedStderr();
    // One line of output for the whole file, however many lines are damaged.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("2 damaged lines (line 2: not three fields between tabs; line 3: no best"),
              std::string::npos)
        << said;
    EXPECT_EQ(shown("a.mp3"), "Lv4");
    EXPECT_EQ(shown("b.mp3"), "");

    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename().string().starts_with("records.damaged-"))
            aside.push_back(entry.path());
    // The two planted copies and the new one.
    ASSERT_EQ(aside.size(), 3u);
    for (const std::string& name : earlier)
        EXPECT_EQ(contents(folder.path() / name), "an earlier copy");
    // Found by its contents, because its name cannot be foreseen once the plain time stamps are
    // taken. It must match the damaged file byte for byte.
    const auto kept = std::find_if(aside.begin(), aside.end(),
                                   [&](const auto& file) { return contents(file) == damaged; });
    ASSERT_NE(kept, aside.end()) << "the file as it was is kept";
    EXPECT_NE(said.find(kept->string()), std::string::npos) << said;
    // What is left is the good lines, written as the game writes them.
    std::vector<TrackRecords::BadLine> bad;
    // No game has been offered since the open, so the open itself must have rewritten the file
    // without the damaged lines.
    EXPECT_EQ(TrackRecords::parse(contents(path()), bad).size(), 1u);
    EXPECT_TRUE(bad.empty());
    // Hash 0xA is a new track here, as a.mp3 was stored under a longer hash. Its first game is
    // saved beside the rescued record, and both are read back below.
    EXPECT_TRUE(records().offer(0xA, "c.mp3", 1, false));
    records().open(path().string());
    EXPECT_EQ(shown("a.mp3"), "Lv4");
    EXPECT_EQ(shown("c.mp3"), "Lv1");
}

TEST_F(TrackRecordsTest, AKillBetweenWritingAndRenamingLeavesTheOldFileWhole) {
    records().offer(0xA, "a.mp3", 2, false);
    const std::string before = contents(path());
    // The child starts with a copy of this process's memory, including the open records. The hook
    // it sets exists only on its side, so the parent's later offers are not killed.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new records are on the disk beside the old ones when the process dies.
        platform::AtomicFile::setBeforeRename([] { raise(SIGKILL); });
        records().offer(0xA, "a.mp3", 5, false);
        _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Only death by this very signal proves that the hook was reached. Had the offer returned, the
    // child would have exited normally and the checks below would say nothing about an interrupted
    // write.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    EXPECT_EQ(contents(path()), before);
    // The one extra file is the finished but not yet renamed write.
    EXPECT_EQ(leftovers().size(), 1u);
    for (const auto& file : leftovers())
        EXPECT_NE(contents(file).find("Lv5"), std::string::npos)
            << "the new records were written out before the kill";
    // The next start finds the old records, and what the killed write left is gone.
    records().open(path().string());
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(shown("a.mp3"), "Lv2");
    // Lv5 counts as a raise again because the killed write did not reach the records file. This
    // offer also shows that the interrupted one does not block later writes, for instance through
    // a lock left behind.
    EXPECT_TRUE(records().offer(0xA, "a.mp3", 5, false));
    records().open(path().string());
    EXPECT_EQ(shown("a.mp3"), "Lv5");
}

TEST_F(TrackRecordsTest, AFailedWriteIsSaidOnceAndTheRecordStillCounts) {
    // The parent of this path is first missing and then, after the next line, a plain file.
    // Writing below a plain file fails whatever the permissions, so the test does not depend on
    // the user running it.
    records().open((folder.path() / "not-a-folder" / "records.txt").string());
    folder.touch("not-a-folder", "a file where the folder should be");
    // Capturing starts after the open, so the single line counted below belongs to the offer.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(records().offer(0xA, "a.mp3", 3, false));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot write the records file"), std::string::npos) << said;
    // The raised record is held in memory although the file could not be written, so the list is
    // right for the rest of this run.
    EXPECT_EQ(shown("a.mp3"), "Lv3");
}

TEST_F(TrackRecordsTest, GamesEndingInOtherProcessesKeepTheirRecordsBesideThisOnes) {
    records().offer(0xA, "a.mp3", 1, false);
    // Started before the others wrote theirs, as a game running beside them is.
    records().open(path().string());
    const struct {
        std::uint64_t track;
        const char* name;
        int stage;
    } others[] = {{0xB, "b.mp3", 2}, {0xC, "c.mp3", 3}, {0xA, "a.mp3", 6}};
    // The children run one after another, each waited for before the next starts. By the end the
    // file holds records that this process has not read.
    for (const auto& other : others) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Opens the file again, as a separate game would at its start, instead of relying on
            // the table inherited from the parent.
            records().open(path().string());
            records().offer(other.track, other.name, other.stage, false);
            // Leaves without running destructors or the fixture's teardown, so the child does not
            // clean up the folder the parent still uses. The record must therefore be on disk once
            // `offer` returns.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    // This game's own track is one of theirs: it is judged against what they set.
    EXPECT_FALSE(records().offer(0xA, "a.mp3", 4, false));
    // This raise writes the file. It must add to what the other processes wrote: had it saved only
    // the table read at the start, b.mp3 and c.mp3 would be lost and a.mp3 would fall back to Lv1.
    EXPECT_TRUE(records().offer(0xD, "d.mp3", 0, false));
    EXPECT_EQ(shown("b.mp3"), "Lv2");  // the list shows them now
    records().open(path().string());
    EXPECT_EQ(shown("a.mp3"), "Lv6");
    EXPECT_EQ(shown("b.mp3"), "Lv2");
    EXPECT_EQ(shown("c.mp3"), "Lv3");
    EXPECT_EQ(shown("d.mp3"), "Lv0");
}

namespace {

// Runs `body` in a child process; false when it did not exit 0 within `seconds`.
template <typename Body>
bool exitsWithin(unsigned seconds, Body body) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // A body that blocks, such as an open waiting on a FIFO, is ended by the alarm signal. The
        // child then counts as signalled and not as exited, and the result is false.
        alarm(seconds);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST_F(TrackRecordsTest, AFolderFifoSocketOrDeviceInItsPlaceIsNamedAndLeftAsItIs) {
    records().close();
    namespace fs = std::filesystem;
    // Each row makes one kind of non-regular file and names the words expected in the message. For
    // links, the words describe the target.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* said;
    } cases[] = {
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "is a folder"},
        {"a FIFO", [](const fs::path& at) { mkfifo(at.c_str(), 0644); }, "is a FIFO"},
        {"a socket",
         [](const fs::path& at) {
             // Binding is what creates the socket's entry in the folder, and closing the
             // descriptor does not remove it.
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", at.c_str());
             bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
             close(fd);
         },
         "is a socket"},
        {"a link to a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
         "is a device"},
        {"a link to a FIFO",
         [](const fs::path& at) {
             // The link's target is a bare file name, which is resolved in the folder holding the
             // link.
             mkfifo((at.string() + ".fifo").c_str(), 0644);
             fs::create_symlink(at.filename().string() + ".fifo", at);
         },
         "is a FIFO"},
    };
    for (const auto& c : cases) {
        TempFolder place;
        const fs::path at = place.path() / "records.txt";
        c.make(at);
        // `symlink_status` does not follow links, so for the two link cases this remembers the
        // link itself. A store that replaced it with a plain file would fail the last check.
        const fs::file_type before = fs::symlink_status(at).type();
        const std::string said = place.string() + "/said";
        // Never blocks, never stops the game: one line, and the game goes on without records.
        EXPECT_TRUE(exitsWithin(10, [&] {
            // The child's error output goes to a file the parent can read once the child is gone,
            // even if it was killed halfway.
            if (!std::freopen(said.c_str(), "w", stderr)) return false;
            records().open(at.string());
            const bool played = records().offer(0xA, "a.mp3", 3, false) && shown("a.mp3") == "Lv3";
            // `exitsWithin` ends the child with `_exit`, which does not flush stdio buffers.
            std::fflush(stderr);
            return played;
        })) << c.what;
        const std::string text = contents(said);
        // The open and the offer together may say one line, so the failure is not repeated when
        // the record is raised.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.what << ": " << text;
        EXPECT_NE(text.find(at.string() + " " + c.said), std::string::npos)
            << c.what << ": " << text;
        EXPECT_EQ(fs::symlink_status(at).type(), before) << c.what;
    }
}

TEST_F(TrackRecordsTest, ALinkedRecordsFileIsUpdatedWhereItPoints) {
    records().close();
    namespace fs = std::filesystem;
    folder.makeFolder("elsewhere");
    const fs::path real = folder.path() / "elsewhere" / "records.txt";
    folder.touch("elsewhere/records.txt", "0000000000000001\tLv2\told.mp3\n");
    // The link is relative and leads into a subfolder, so the store must resolve it from the
    // link's folder and not from the current directory.
    fs::create_symlink("elsewhere/records.txt", path());
    records().open(path().string());
    EXPECT_EQ(shown("old.mp3"), "Lv2");
    EXPECT_TRUE(records().offer(0xA, "a.mp3", 3, false));
    // Renaming a new file onto the link's own path would replace the link and leave the real file
    // outdated. The link must remain and the new record must appear in its target.
    EXPECT_TRUE(fs::is_symlink(path()));
    std::vector<TrackRecords::BadLine> bad;
    const TrackRecords::Table onDisk = TrackRecords::parse(contents(real), bad);
    EXPECT_EQ(onDisk.size(), 2u);
    EXPECT_TRUE(onDisk.count(0xA));
    // Written in the link's folder, where the rename stays on one file system.
    std::vector<std::string> there;
    for (const auto& entry : fs::directory_iterator(real.parent_path()))
        there.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before comparing. The
    // exact list also shows that the lock lies beside the real file and that no temporary file
    // remains.
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, (std::vector<std::string>{".records.txt.lock", "records.txt"}));
}
