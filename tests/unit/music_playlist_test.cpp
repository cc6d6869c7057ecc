#include <gtest/gtest.h>

#include <algorithm>

#include "TempFolder.h"
#include "music/Music.h"
#include "platform/text/ScreenLog.h"

namespace {
bool logSaysSearchFailed() {
    const auto& lines = platform::ScreenLog::lines();
    return std::find(lines.begin(), lines.end(), "検索失敗") != lines.end();
}
}  // namespace

TEST(Playlist, ListsMp3FilesSortedWhateverTheirCaseOrEncoding) {
    TempFolder folder;
    folder.touch("b.mp3");
    folder.touch("A.MP3");
    folder.touch("c.Mp3");
    folder.touch("\xff\xfe bad name.mp3");
    folder.touch("notes.txt");
    folder.touch("d.mp3.bak");
    folder.makeFolder("x.mp3");

    Music& music = Music::getInstance();
    music.scan(folder.string());
    ASSERT_EQ(music.getNum(), 4);
    EXPECT_EQ(music.getName(0), "A.MP3");
    EXPECT_EQ(music.getName(1), "b.mp3");
    EXPECT_EQ(music.getName(2), "c.Mp3");
    EXPECT_EQ(music.getName(3), "\xff\xfe bad name.mp3");
}

TEST(Playlist, OutOfRangeNamesAreTheSharedNoItemText) {
    TempFolder folder;
    folder.touch("only.mp3");
    Music& music = Music::getInstance();
    music.scan(folder.string());
    for (int index : {-1, 1, 100}) {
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
    platform::ScreenLog::clear();
    music.scan(folder.string());
    EXPECT_EQ(music.getNum(), 0);
    EXPECT_FALSE(logSaysSearchFailed());
}
