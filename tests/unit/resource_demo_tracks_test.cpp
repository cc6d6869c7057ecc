#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TempFolder.h"
#include "resource/DemoTracks.h"

namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Three demo tracks of 200 kB each, told apart by their bytes.
void makeDemoTracks(const TempFolder& folder) {
    folder.makeFolder("demo");
    for (char c : {'a', 'b', 'c'})
        folder.touch(std::string("demo/") + c + ".mp3", std::string(200000, c));
}

}  // namespace

TEST(DemoTracks, AFullDiskLeavesNoCutTrackAndALaterStartCopiesWhatIsMissing) {
    TempFolder folder;
    makeDemoTracks(folder);
    const std::string music = (folder.path() / "music").string();
    const std::string demo = (folder.path() / "demo").string();
    fs::create_directory(music);
    // The first start, on a disk that takes 64 KiB of a file at most.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &small);
        DemoTracks::fill(music, demo, true);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    for (const auto& entry : fs::directory_iterator(music)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.starts_with(".demo")) << name << ": a track copied in part";
    }

    // A later start, with room: every demo track, whole, and nothing else.
    DemoTracks::fill(music, demo, false);
    for (char c : {'a', 'b', 'c'})
        EXPECT_EQ(fileText(fs::path(music) / (std::string(1, c) + ".mp3")), std::string(200000, c));
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(music)) ++entries, (void)entry;
    EXPECT_EQ(entries, 3);
}

TEST(DemoTracks, CutCopiesAreRepairedAndThePlayersOwnChoicesKept) {
    TempFolder folder;
    makeDemoTracks(folder);
    folder.makeFolder("music");
    const fs::path music = folder.path() / "music";
    // An older start's work on a full disk: one empty, one cut; the player removed the third.
    folder.touch("music/a.mp3", "");
    folder.touch("music/b.mp3", std::string(65536, 'b'));
    // And a file of the player's own under a demo track's name elsewhere.
    TempFolder other;
    makeDemoTracks(other);
    other.makeFolder("music");
    other.touch("music/a.mp3", "my own shorter song");

    DemoTracks::fill(music.string(), (folder.path() / "demo").string(), false);
    DemoTracks::fill((other.path() / "music").string(), (other.path() / "demo").string(), false);
    EXPECT_EQ(fileText(music / "a.mp3"), std::string(200000, 'a'));
    EXPECT_EQ(fileText(music / "b.mp3"), std::string(200000, 'b'));
    EXPECT_FALSE(fs::exists(music / "c.mp3"));
    EXPECT_EQ(fileText(other.path() / "music/a.mp3"), "my own shorter song");
    EXPECT_FALSE(fs::exists(other.path() / "music/b.mp3"));
}
