/*
 * Exercises the store of best results: when a record is raised, what a rename does, the text
 * format, and what happens when the file is damaged, the process is killed or a write fails. The
 * store is a singleton, so the fixture opens it on a file in its own temporary folder and closes
 * it afterwards. Most tests call offer, which updates the table in memory and writes the file, and
 * then look a track up by name, compare the bytes on disk, or open the file again to see what a
 * later start would load.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "music/TrackRecords.h"
#include "platform/system/AtomicFile.h"

namespace {

// Reads in binary mode so that comparisons see the exact bytes on disk. A file that cannot be
// opened gives an empty string.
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
        // The hook is static and would outlive the test, so it is cleared here. Closing the store
        // at this point also comes before the fixture's folder member is destroyed.
        platform::AtomicFile::setBeforeRename({});
        records().close();
    }
    static TrackRecords& records() { return TrackRecords::getInstance(); }
    std::filesystem::path path() const { return folder.path() / "records.txt"; }
    // An unknown name gives an empty string, which differs from "Lv0", the label of a track that
    // was played without winning a stage.
    std::string shown(const std::string& name) const {
        const TrackRecords::Record* record = records().findByName(name);
        return record ? TrackRecords::label(*record) : "";
    }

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
    // The rows build on one another, so their order matters: the fourth raises "a.mp3" from Lv2 to
    // Lv3, and only because of that is the same result refused in the fifth.
    for (const auto& game : games) {
        const std::string before = contents(path());
        EXPECT_EQ(records().offer(game.track, game.name, game.stage, game.perfect), game.raises)
            << game.name << " Lv" << game.stage;
        EXPECT_EQ(shown("a.mp3"), game.shownA) << game.name << " Lv" << game.stage;
        // Written exactly when it changed, and always what is known.
        if (!game.raises) {
            EXPECT_EQ(contents(path()), before);
        }
        std::string error;
        const auto onDisk = TrackRecords::parse(contents(path()), error);
        ASSERT_TRUE(onDisk) << error;
        // Formatting the parsed table must give back the same bytes, which shows that parsing
        // dropped nothing and that the file has exactly the form format produces.
        EXPECT_EQ(TrackRecords::format(*onDisk), contents(path()));
    }
    // Stage 0 is a record like the others, and a track without a record shows nothing at all.
    EXPECT_EQ(shown("b.mp3"), "Lv0");
    EXPECT_EQ(shown("never played.mp3"), "");

    // Read back by a later start.
    records().open(path().string());
    EXPECT_EQ(shown("a.mp3"), "PERFECT");
    EXPECT_EQ(shown("b.mp3"), "Lv0");
}

TEST_F(TrackRecordsTest, ARenamedTrackKeepsItsRecordAndAReplacedOneGetsItsOwn) {
    records().offer(0xA, "a.mp3", 4, false);
    // Renamed: the same music under a new name, found by its audio.
    EXPECT_FALSE(records().offer(0xA, "a (remaster).mp3", 1, false));
    // The offer of stage 1 was refused as a result, yet it still moved the record to the new name,
    // so the old name now finds nothing.
    EXPECT_EQ(shown("a (remaster).mp3"), "Lv4");
    EXPECT_EQ(shown("a.mp3"), "");
    // Other music saved under that name: the list shows the music the file holds now.
    EXPECT_TRUE(records().offer(0xC, "a (remaster).mp3", 1, false));
    // The name now leads to track 0xC, while the record of 0xA stays reachable through its hash
    // with stage 4.
    EXPECT_EQ(shown("a (remaster).mp3"), "Lv1");
    // Fatal on failure, because the next line dereferences the pointer.
    ASSERT_NE(records().find(0xA), nullptr);
    EXPECT_EQ(records().find(0xA)->stage, 4);
    records().open(path().string());
    EXPECT_EQ(records().find(0xA)->stage, 4);
    // Which of the two tracks the name leads to has to survive in the file, not just in memory.
    EXPECT_EQ(shown("a (remaster).mp3"), "Lv1");
}

TEST(TrackRecordsText, OddNamesComeBackAndDamagedTextIsRefusedWithItsLine) {
    // The names hold the characters that have a meaning in the text: a tab separates fields, a
    // newline ends a record and a backslash starts an escape. The other rows cover a '#' inside a
    // name, an empty name, and hashes that need leading zeros or use all 64 bits.
    const TrackRecords::Table table = {
        {0x0123456789abcdefull, {10, true, "tab\there, newline\nthere, back\\slash"}},
        {0xffffffffffffffffull, {0, false, "曲 #1.mp3"}},
        {0x1ull, {7, false, ""}},
    };
    std::string error;
    const auto back = TrackRecords::parse(TrackRecords::format(table), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, table);

    // Sixteen hexadecimal digits and the tab that ends the field. The second case below has only
    // fifteen digits and is refused for that.
    const std::string hash = "0123456789abcdef\t";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"# comment\n\nzz\tLv1\ta.mp3\n", "line 3: no audio hash"},
        {"0123456789abcde\tLv1\ta.mp3\n", "line 1: no audio hash"},
        {hash + "Lv11\ta.mp3\n", "line 1: no best"},
        {hash + "Lv01\ta.mp3\n", "line 1: no best"},
        {hash + "Lv-1\ta.mp3\n", "line 1: no best"},
        {hash + "perfect\ta.mp3\n", "line 1: no best"},
        {hash + "Lv1 a.mp3\n", "line 1: not three fields"},
        {hash + "Lv1\ta\\q.mp3\n", "line 1: a file name with an unknown escape"},
        {hash + "Lv1\ta.mp3\n" + hash + "Lv2\tb.mp3\n", "line 2: a second line for one track"},
        {std::string("\0\0\0\x7f", 4), "line 1: "},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(TrackRecords::parse(c.text, error)) << c.text;
        // Only the start of the message is compared, since rfind from position 0 can match nowhere
        // else. The last case relies on this to check just the line number. Its string is built
        // with an explicit length, because a plain literal would end at the first zero byte.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
    }
}

TEST_F(TrackRecordsTest, ADamagedFileIsSetAsideWithOneMessageAndANewOneStarted) {
    // SetUp has already opened this path, so the store is closed before the damaged file is put
    // there for the next open to read.
    records().close();
    const std::string damaged = "0123456789abcdef\tLv4\ta.mp3\nthis line is not a record\n";
    folder.touch("records.txt", damaged);
    testing::internal::CaptureStderr();
    records().open(path().string());
    const std::string said = testing::internal::GetCapturedStderr();
    // One newline stands for one message.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("line 2"), std::string::npos) << said;
    // The first line was valid by itself, but one bad line rejects the whole file, so not even
    // that record is taken over.
    EXPECT_EQ(records().findByName("a.mp3"), nullptr);

    // The damaged file is kept as it was, beside where the new one starts.
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename().string().starts_with("records.damaged-"))
            aside.push_back(entry.path());
    // Fatal on failure, because aside[0] is read below.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(said.find(aside[0].string()), std::string::npos) << said;
    EXPECT_EQ(contents(aside[0]), damaged);
    // Opening only moved the damaged file away. The new one appears with the first offer that
    // raises a record.
    EXPECT_FALSE(std::filesystem::exists(path()));
    EXPECT_TRUE(records().offer(0xA, "a.mp3", 1, false));
    std::string error;
    EXPECT_TRUE(TrackRecords::parse(contents(path()), error)) << error;
}

TEST_F(TrackRecordsTest, AKillBetweenWritingAndRenamingLeavesTheOldFileWhole) {
    records().offer(0xA, "a.mp3", 2, false);
    const std::string before = contents(path());
    // The child works on its own copy of the store and the hook, so neither its raised record nor
    // its kill changes the parent's memory. The two share only the folder on disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new records are on the disk beside the old ones when the process dies.
        platform::AtomicFile::setBeforeRename([] { raise(SIGKILL); });
        records().offer(0xA, "a.mp3", 5, false);
        // If the hook did not fire, this ends the child without the rest of the test or the
        // fixture's teardown running a second time. The parent would then see a normal exit and
        // fail at the signal check.
        _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    EXPECT_EQ(contents(path()), before);
    int leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path() != path()) {
            ++leftovers;
            EXPECT_NE(contents(entry.path()).find("Lv5"), std::string::npos)
                << "the new records were written out before the kill";
        }
    // Exactly one extra file proves that the kill fell after the new text was written and before
    // it took the old file's place.
    EXPECT_EQ(leftovers, 1);
    records().open(path().string());
    EXPECT_EQ(shown("a.mp3"), "Lv2");
    // The file left behind must neither be loaded as the record nor get in the way of the next
    // write.
    EXPECT_TRUE(records().offer(0xA, "a.mp3", 5, false));
    records().open(path().string());
    EXPECT_EQ(shown("a.mp3"), "Lv5");
}

TEST_F(TrackRecordsTest, AFailedWriteIsSaidOnceAndTheRecordStillCounts) {
    // Opening succeeds although the folder does not exist yet. A regular file is then put in the
    // folder's place, so the write fails even for root, which would ignore missing permissions.
    records().open((folder.path() / "not-a-folder" / "records.txt").string());
    folder.touch("not-a-folder", "a file where the folder should be");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(records().offer(0xA, "a.mp3", 3, false));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot write the records file"), std::string::npos) << said;
    // The raised record stays in memory for this run even though it could not be saved.
    EXPECT_EQ(shown("a.mp3"), "Lv3");
}
