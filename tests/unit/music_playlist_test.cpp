/*
 * Checks which files a folder scan puts in the track list, in what order, and when it reports
 * failure. Each test fills a temporary folder and scans it into the one shared Music instance,
 * replacing the list left by the test before. The on-screen log is shared too and keeps its lines,
 * so tests that read it clear it just before scanning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "music/Music.h"
#include "platform/text/ScreenLog.h"

namespace {
// Looks for the exact line anywhere in the log, so an older failure counts until the log is
// cleared.
bool logSaysSearchFailed() {
    const auto& lines = platform::ScreenLog::lines();
    return std::find(lines.begin(), lines.end(), "検索失敗") != lines.end();
}
}  // namespace

TEST(Playlist, ListsTracksOfEveryFormatSortedWhateverTheirCaseOrEncoding) {
    TempFolder folder;
    // The space after \xfe ends the hex escape; without it the letters of "bad" would be read as
    // more hex digits. These two bytes are not valid UTF-8.
    for (const char* name : {"b.mp3", "A.MP3", "c.Mp3", "\xff\xfe bad name.mp3", "d.flac", "E.FLAC",
                             "f.ogg", "g.OGA", "h.opus", "Track 10.wav", "Track 2.WaV"})
        folder.touch(name);
    for (const char* name :
         {"notes.txt", "d.mp3.bak", "cover.jpg", "i.m4a", "j.aiff", "k.wma", "flac", "l.opus.part"})
        folder.touch(name);
    // Folders whose names end like tracks must not be listed.
    folder.makeFolder("x.mp3");
    folder.makeFolder("album.flac");

    Music& music = Music::getInstance();
    music.scan(folder.string());
    // Case is ignored, digits compare as numbers (2 before 10), and the name that is not UTF-8
    // comes last.
    const std::vector<std::string> expected = {"A.MP3",
                                               "b.mp3",
                                               "c.Mp3",
                                               "d.flac",
                                               "E.FLAC",
                                               "f.ogg",
                                               "g.OGA",
                                               "h.opus",
                                               "Track 2.WaV",
                                               "Track 10.wav",
                                               "\xff\xfe bad name.mp3"};
    // Must stop the test on a mismatch: a longer list would index past the end of expected.
    ASSERT_EQ(music.getNum(), static_cast<int>(expected.size()));
    for (int i = 0; i < music.getNum(); ++i) EXPECT_EQ(music.getName(i), expected[i]) << i;
}

TEST(Playlist, OutOfRangeNamesAreTheSharedNoItemText) {
    TempFolder folder;
    folder.touch("only.mp3");
    Music& music = Music::getInstance();
    music.scan(folder.string());
    for (int index : {-1, 1, 100}) {
        // Compares addresses, not text: getName has to return a reference to the one shared
        // string.
        EXPECT_EQ(&music.getName(index), &Music::noItem()) << index;
    }
    EXPECT_EQ(Music::noItem(), "項目無し");
}

TEST(Playlist, MissingOrEmptyFolderSaysSearchFailed) {
    TempFolder folder;
    Music& music = Music::getInstance();  // made first: it scans the working folder
    for (const std::string& path : {folder.string() + "/missing", folder.string()}) {
        platform::ScreenLog::clear();
        music.scan(path);
        EXPECT_EQ(music.getNum(), 0) << path;
        EXPECT_EQ(music.getName(0), "項目無し");
        EXPECT_TRUE(logSaysSearchFailed()) << path;
    }
}

TEST(Playlist, OnlyFoldersMatchingIsEmptyAndQuiet) {
    TempFolder folder;
    folder.makeFolder("album.mp3");
    Music& music = Music::getInstance();
    // Cleared after getInstance, whose first call scans the working folder and could log a failure
    // of its own.
    platform::ScreenLog::clear();
    music.scan(folder.string());
    EXPECT_EQ(music.getNum(), 0);
    EXPECT_FALSE(logSaysSearchFailed());
}
