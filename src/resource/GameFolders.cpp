/*
 * Finds the data and music folders, preferring those in the working folder to the installed or
 * per-user ones. locate() settles both before it changes the working folder, because the relative
 * names it tests depend on where the process stands. The chosen music folder stays in a file-level
 * string that playList() hands out, while the per-user paths are worked out from the environment
 * at each call.
 */
#include "resource/GameFolders.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/system/Diagnostics.h"
#include "resource/DemoTracks.h"

namespace fs = std::filesystem;

namespace {

std::string playListFolder = "PlayList";

bool isFolder(const fs::path& path) {
    std::error_code error;
    // With the error_code overload a missing or unreadable path counts as no folder instead of
    // throwing.
    return fs::is_directory(path, error);
}

// The installed data sits beside the binary's folder, so a moved prefix still works.
fs::path installedData() {
    std::error_code error;
    const fs::path binary = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return binary.parent_path() / KESTRAVA_DATA_FROM_BINARY;
}

std::string musicFolder(const fs::path& dataRoot, bool make) {
    // Made absolute because enter() may change the working folder later, and the relative name
    // would then point elsewhere.
    if (isFolder("PlayList")) return fs::absolute("PlayList").string();
    const std::string user = GameFolders::userPlayList();
    if (user.empty()) return "PlayList";
    if (!make) return user;
    const bool made = !isFolder(user);
    if (made) {
        std::error_code error;
        fs::create_directories(user, error);
        if (error) {
            platform::Diagnostics::say("cannot make the music folder %s: %s", user.c_str(),
                                       error.message().c_str());
            return "PlayList";
        }
        platform::Diagnostics::say("made the music folder %s; put your music files there",
                                   user.c_str());
    }
    // Called for a folder that already existed too, so that copying left unfinished at an earlier
    // start can be completed.
    DemoTracks::fill(user, (dataRoot / "PlayList").string(), made);
    return user;
}

fs::path dataFolder() {
    if (isFolder("dat")) return ".";
    const fs::path installed = installedData();
    if (!installed.empty() && isFolder(installed / "dat")) return installed;
    return ".";
}

void enter(const fs::path& dataRoot) {
    if (dataRoot == ".") return;
    std::error_code error;
    fs::current_path(dataRoot, error);
    // A failed move is only reported; the process stays in the folder it was in.
    if (error)
        platform::Diagnostics::say("cannot use the data folder %s: %s", dataRoot.c_str(),
                                   error.message().c_str());
}

}  // namespace

void GameFolders::locate(bool makeMusicFolder) {
    const fs::path dataRoot = dataFolder();
    playListFolder = musicFolder(dataRoot, makeMusicFolder);
    enter(dataRoot);
}

void GameFolders::enterDataFolder() { enter(dataFolder()); }

const std::string& GameFolders::playList() { return playListFolder; }

std::string GameFolders::userData() {
    // XDG asks to ignore a relative XDG_DATA_HOME.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/') return (fs::path(dataHome) / "kestrava").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return (fs::path(home) / ".local/share/kestrava").string();
    return {};
}

std::string GameFolders::userPlayList() {
    const std::string data = userData();
    // Empty must stay empty: joined with "PlayList" it would become a relative path under the
    // working folder.
    return data.empty() ? data : (fs::path(data) / "PlayList").string();
}

std::string GameFolders::replays() {
    const std::string data = userData();
    return data.empty() ? data : (fs::path(data) / "replays").string();
}
