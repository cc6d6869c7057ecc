#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/GameOptions.h"
#include "app/Looper.h"
#include "app/System.h"
#include "app/Version.h"
#include "app/replay/GameArchive.h"
#include "app/replay/PlayableReplay.h"
#include "app/replay/ReplayPlayer.h"
#include "app/replay/ReplayRecorder.h"
#include "app/replay/ReplayViewer.h"
#include "music/Music.h"
#include "music/TrackRecords.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/StartupPreload.h"
#include "resource/GameFolders.h"

namespace {

// How long a replay's result stays up unless the player leaves it sooner.
constexpr int kReplayResultFrames = 180;

// Every game is recorded, and kept with its track's record when it ends.
int play(System& system) {
    const std::string data = GameFolders::userData();
    if (!data.empty()) TrackRecords::getInstance().open(data + "/records.txt");
    GameArchive archive(GameFolders::replays());
    ReplayRecorder recorder(
        [&archive](const Replay& replay, const ReplayRecorder::Outcome& outcome) {
            archive.keep(replay, outcome);
        });
    system.main(&recorder);
    return 0;
}

// A recorded game in the window; nothing is recorded or kept.
int replay(System& system, PlayableReplay playable, const std::string& file) {
    Music::getInstance().useTrack(playable.trackPath);
    ReplayPlayer player(std::move(playable.replay), kReplayResultFrames);
    ReplayViewer viewer(player);
    system.main(&viewer);
    if (player.matches())
        std::printf("kestrava: replay \"%s\": %s\n", file.c_str(), player.verdict().c_str());
    else
        platform::Diagnostics::say("replay \"%s\": %s", file.c_str(), player.verdict().c_str());
    return player.matches() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<GameOptions> options = GameOptions::parse(argc, argv, error);
    if (!options) {
        platform::Diagnostics::say("%s", error.c_str());
        platform::Diagnostics::usage(GameOptions::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(GameOptions::usage(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("kestrava %s\n", kGameVersion);
        return 0;
    }
    // Before locate(), which may move into the installed data folder.
    std::string replayFile;
    if (!options->replay.empty()) replayFile = std::filesystem::absolute(options->replay).string();

    GameFolders::locate(replayFile.empty());
    std::optional<PlayableReplay> playable;
    if (!replayFile.empty()) {
        playable = PlayableReplay::open(replayFile, GameFolders::playList(), error);
        if (!playable) {
            platform::Diagnostics::say("%s",
                                       PlayableReplay::refusal(options->replay, error).c_str());
            return 1;
        }
        if (!playable->notice.empty())
            platform::Diagnostics::say("replay \"%s\": %s", options->replay.c_str(),
                                       playable->notice.c_str());
    }
    // Read while the window opens.
    platform::StartupPreload::begin(Looper::startupFiles());
    System system;
    if (!system.initialize()) {
        // A game that could not open its window has failed, whatever the shutdown says.
        system.finalize();
        return 1;
    }
    const int code =
        playable ? replay(system, std::move(*playable), options->replay) : play(system);
    const int shutdown = system.finalize();
    return code != 0 ? code : shutdown;
}
