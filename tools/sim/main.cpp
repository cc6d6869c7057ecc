// kestrava-sim: whole games without a window, as fast as the machine allows. The real
// Looper and scenes run headless (drawing nothing unless pictures or times are asked
// for) with a driven clock and a driven track position (one frame's worth of samples
// per frame), so the same arguments always give the same report.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BandRecord.h"
#include "Bot.h"
#include "FrameTimes.h"
#include "GameRecord.h"
#include "InputScript.h"
#include "SimOptions.h"
#include "StageShots.h"
#include "VideoExport.h"
#include "app/FramePass.h"
#include "app/GameScene.h"
#include "app/Looper.h"
#include "app/System.h"
#include "app/TitleScene.h"
#include "app/Version.h"
#include "app/replay/GameArchive.h"
#include "app/replay/PlayableReplay.h"
#include "app/replay/ReplayPlayer.h"
#include "app/replay/ReplayRecorder.h"
#include "game/Boss.h"
#include "game/EnemyManager.h"
#include "music/Music.h"
#include "music/TrackOrder.h"
#include "music/TrackRecords.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Clock.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/FileSearch.h"
#include "platform/system/ProcessUsage.h"
#include "platform/system/ProgramName.h"
#include "platform/system/Random.h"
#include "platform/system/RegularFile.h"
#include "platform/video/Window.h"
#include "platform/video/measure/DrawingSwitches.h"
#include "platform/video/movie/VideoFile.h"
#include "resource/GameFolders.h"

using namespace platform;
using SteadyClock = std::chrono::steady_clock;

namespace {

int fail(const std::string& message) {
    platform::Diagnostics::say("%s", message.c_str());
    return 1;
}

// The file itself, or the tracks of a folder in the order the music select lists them.
std::vector<std::string> tracksAt(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) return {path};
    std::vector<std::string> names;
    if (auto entries = FileSearch::find(path, Music::trackSuffixes()))
        for (const auto& entry : *entries)
            if (!entry.isDirectory) names.push_back(entry.name);
    std::sort(names.begin(), names.end(), TrackOrder::less);
    for (auto& name : names) name = path + "/" + name;
    return names;
}

// Decodes the track before its game, so an unusable one is skipped before any of its frames.
bool trackIsUsable(const std::string& path) {
    int handle = SoftSound::load(path);  // says why on stderr when it fails
    if (handle < 0) return false;
    SoftSound::release(handle);
    return true;
}

// A replay's keys come from the recording, not from here.
class NoInput : public InputSource {
public:
    void press(int, const Looper&) override {}
};

double msSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

class Simulation {
public:
    Simulation(const SimOptions& options, InputSource& input) : options(options), input(input) {
        if (!options.shots.empty()) shots.emplace(options.shots);
    }

    // One game on `track`, from the title back to the title; false once the window is gone.
    bool playGame(const std::string& track, int gameNumber, ReplaySession* session) {
        Music::getInstance().useTrack(track);
        if (!looper) {
            looper.emplace();
            looper->setSession(session);
        }
        Run run;
        while (run.frame < options.frames && !run.record.isBackAtTitle()) {
            input.press(run.frame + 1, *looper);
            if (!step(run)) return false;
        }
        if (options.reportUsage) std::printf("game %d: %s\n", gameNumber, track.c_str());
        report(run);
        // A game still on at its cap is left as closing the window would leave it.
        if (!run.record.isBackAtTitle()) looper.reset();
        return true;
    }

    // A recorded game, from its first frame to its last; false once the window is gone.
    bool playReplay(ReplayPlayer& player, int frames) {
        looper.emplace();
        looper->setSession(&player);
        Run run;
        while (!player.hasEnded() && run.frame <= frames)
            if (!step(run)) return false;
        report(run);
        return true;
    }

    // The frame times.
    void finish() {
        if (!options.timing || framesRun == 0) return;
        std::printf("frame times of %s: %s\n", Window::describeRenderer().c_str(),
                    times.summary().c_str());
        if (flyIns.empty()) {
            std::printf("no fight began in the run\n");
            return;
        }
        double flying = 0.0, fighting = 0.0;
        for (const auto& [picked, fought] : flyIns) {
            flying = std::max(flying, times.worst(picked, fought - 1));
            fighting = std::max(fighting, times.worst(fought, fought));
        }
        std::printf(
            "worst frame from picking a track to the fight: %.2f ms; first fighting frame: %.2f "
            "ms\n",
            flying, fighting);
    }
    bool saveShots() const { return !shots || shots->save(); }
    // Every frame from now on also goes into `export` (null: none).
    void recordVideo(VideoExport* video) { this->video = video; }

private:
    // What one game did, as the report tells it.
    struct Run {
        GameRecord record;
        BandRecord bands;
        bool started = false;
        bool fought = false;
        int frame = 0;
    };

    // One frame of the game, and what it did.
    bool step(Run& run) {
        ++run.frame;
        const auto* game = dynamic_cast<const GameScene*>(looper->currentScene());
        const bool playing = game && game->getState() == GameScene::Playing;
        if (playing) {
            run.record.beforeFrame(*game);
            run.bands.beforeFrame(*game);
        }
        if (!pass()) return false;
        if (video && !video->afterFrame()) return false;
        if (playing) {  // a playing scene is still there after its frame
            run.record.afterFrame(*game);
            run.bands.afterFrame();
            if (shots) shots->afterFrame(*game);
        }
        // From the frame that picks the track to the boss's first fighting frame.
        const auto* now = dynamic_cast<const GameScene*>(looper->currentScene());
        if (now && !run.fought) {
            if (!game) pickedAt = framesRun;
            run.fought = now->getEnemyManager()->getBoss()->getState() == Boss::Fighting;
            if (run.fought) flyIns.push_back({pickedAt, framesRun});
        }
        if (game) run.started = true;
        if (run.started && dynamic_cast<const TitleScene*>(looper->currentScene()))
            run.record.leftToTitle();
        return true;
    }

    void report(const Run& run) const {
        std::fputs(run.record.report(run.started, run.frame).c_str(), stdout);
        std::fputs(run.bands.report().c_str(), stdout);
    }

    // The game's own pass (FramePass). A frame's time is its clear, update, draw and present
    // until the pixels are done: all but the messages and the 60 Hz wait.
    bool pass() {
        SteadyClock::time_point workStart;
        FramePass::Hooks timed;
        if (options.timing) {
            timed.afterMessages = [&workStart] { workStart = SteadyClock::now(); };
            timed.afterPresent = [this, &workStart] {
                DrawingSwitches::finish();
                times.add(msSince(workStart));
            };
        }
        if (!FramePass::run(*looper, timed)) return false;
        Sound::advanceFrame();
        ++framesRun;
        return true;
    }

    const SimOptions& options;
    InputSource& input;
    std::optional<Looper> looper;
    std::optional<StageShots> shots;
    VideoExport* video = nullptr;
    FrameTimes times;
    int framesRun = 0;
    int pickedAt = 0;
    std::vector<std::pair<int, int>> flyIns;  // frames from each pick to its first fight
};

// Writes each recorded game to the file --record names; remembers whether one came.
class ReplayFile {
public:
    explicit ReplayFile(std::string path)
        : path(std::move(path)),
          recorder([this](const Replay& replay, const ReplayRecorder::Outcome&) {
              std::string why;
              if (!AtomicFile::write(this->path, replay.encode(), why))
                  error = "cannot write the replay \"" + this->path + "\": " + why;
              written = error.empty();
          }) {
        // What an earlier run killed while writing there left beside it.
        const std::filesystem::path target(AtomicFile::target(this->path));
        AtomicFile::removeLeftovers(target.parent_path().string(), target.filename().string());
    }
    ReplaySession* session() { return &recorder; }
    // Empty once a replay was written.
    std::string problem(int frames) const {
        if (written) return {};
        if (!error.empty()) return error;
        return "no replay written: the game had not ended after " + std::to_string(frames) +
               " frames";
    }

private:
    std::string path;
    std::string error;
    bool written = false;
    ReplayRecorder recorder;
};

// Each game's track is decoded when its game starts; one that cannot be used is said once
// (by the decoder) and skipped from then on.
int run(const SimOptions& options, InputSource& input, const std::vector<std::string>& tracks) {
    Simulation simulation(options, input);
    std::optional<ReplayFile> replayFile;
    if (!options.record.empty()) replayFile.emplace(options.record);
    std::optional<GameArchive> archive;
    std::optional<ReplayRecorder> keeper;
    if (options.keep) {
        // As the game: without a home folder, nothing is written.
        const std::string data = GameFolders::userData();
        if (!data.empty()) TrackRecords::getInstance().open(data + "/records.txt");
        archive.emplace(GameFolders::replays());
        keeper.emplace([&archive](const Replay& replay, const ReplayRecorder::Outcome& outcome) {
            archive->keep(replay, outcome);
        });
    }
    ReplaySession* session = replayFile ? replayFile->session() : keeper ? &*keeper : nullptr;
    std::vector<bool> unusable(tracks.size(), false);
    std::size_t next = 0, skipped = 0;
    for (int game = 1; game <= options.games && skipped < tracks.size();) {
        const std::size_t index = next++ % tracks.size();
        if (unusable[index]) continue;
        if (!trackIsUsable(tracks[index])) {
            unusable[index] = true;
            ++skipped;
            continue;
        }
        if (!simulation.playGame(tracks[index], game, session)) break;
        if (options.reportUsage)
            std::printf("after game %d: %s\n", game, ProcessUsage::now().describe().c_str());
        ++game;
    }
    simulation.finish();
    if (skipped == tracks.size()) return fail("no usable track in \"" + options.track + "\"");
    if (!simulation.saveShots())
        return fail("cannot write the pictures into \"" + options.shots + "\"");
    if (replayFile && !replayFile->problem(options.frames).empty())
        return fail(replayFile->problem(options.frames));
    return 0;
}

int replay(const SimOptions& options, PlayableReplay playable) {
    NoInput input;
    Simulation simulation(options, input);
    const int frames = playable.replay.frameCount;
    ReplayPlayer player(std::move(playable.replay), 0);
    std::optional<VideoExport> video;
    if (!options.video.empty()) {
        video.emplace(options.video, options.videoWidth, options.videoHeight, frames, player);
        simulation.recordVideo(&*video);
    }
    const bool played = simulation.playReplay(player, frames);
    simulation.finish();
    if (video && !video->problem().empty()) return fail(video->problem());
    std::printf("replay: %s\n", player.verdict().c_str());
    if (!simulation.saveShots())
        return fail("cannot write the pictures into \"" + options.shots + "\"");
    if (video) {
        // Only a whole game that is the recorded one becomes a video.
        if (!played) return fail("stopped: no video written");
        if (!player.matches()) return fail("no video written: the game differs from the recording");
        if (!video->finish()) return fail(video->problem());
    }
    return player.matches() ? 0 : 1;
}

// The music folder as the game finds it from here, made by nobody.
std::string musicFolder() {
    std::error_code error;
    if (std::filesystem::is_directory("PlayList", error))
        return std::filesystem::absolute("PlayList").string();
    const std::string user = GameFolders::userPlayList();
    return user.empty() ? "PlayList" : user;
}

// Installed, it plays on the installed pictures, as the game does; the paths it was given
// stay where the caller meant them.
void enterDataFolder(SimOptions& options, std::vector<std::string>& tracks) {
    if (std::filesystem::is_directory("dat")) return;
    for (auto& track : tracks) track = std::filesystem::absolute(track).string();
    for (std::string* path : {&options.shots, &options.record, &options.video})
        if (!path->empty()) *path = std::filesystem::absolute(*path).string();
    GameFolders::enterDataFolder();
}

// Headless and driven: nothing may depend on the machine. Timed runs keep the game's real
// clock, which only paces the frames and times the background movie, so they play the same
// game. Then `play`, between the start and the end of the platform.
template <typename Play>
int withPlatform(const SimOptions& options, Play play) {
    // Only a folder without the game's pictures is refused; a damaged or missing picture is
    // left out and the game plays on, as the game itself does.
    std::error_code notThere;
    if (!std::filesystem::is_directory("dat/image", notThere))
        return fail(
            "the game's pictures are missing (dat/image); run it from the game's folder or install "
            "the game");
    Sound::driveByFrames();
    if (!options.timing) Clock::drive(0);
    Window::setHeadless(true);
    // Pictures only when they are asked for or timed (the game is the same either way),
    // unless KESTRAVA_RENDERER says which back end draws.
    const bool drawn = !options.shots.empty() || options.timing || !options.video.empty();
    if (!std::getenv("KESTRAVA_RENDERER"))
        Window::setRenderer(drawn ? Renderer::Cpu : Renderer::Null);
    System system;
    if (!system.initialize()) {
        system.finalize();
        return fail("the headless renderer does not start");
    }
    const int code = play();
    system.finalize();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    ProgramName::set("kestrava-sim");
    std::string error;
    std::optional<SimOptions> options = SimOptions::parse(argc, argv, error);
    if (!options) {
        Diagnostics::say("%s", error.c_str());
        Diagnostics::usage(SimOptions::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(SimOptions::usage(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("kestrava-sim %s\n", kGameVersion);
        return 0;
    }
    if (!options->replay.empty()) {
        if (!options->video.empty() && !VideoFile::knowsKindOf(options->video))
            return fail("cannot write the video \"" + options->video +
                        "\": its name must end in .mp4 (H.264 and AAC) or .webm (VP9 and Opus)");
        auto playable = PlayableReplay::open(options->replay, musicFolder(), error);
        if (!playable) return fail(PlayableReplay::refusal(options->replay, error));
        if (!playable->notice.empty())
            platform::Diagnostics::say("replay \"%s\": %s", options->replay.c_str(),
                                       playable->notice.c_str());
        std::vector<std::string> track{playable->trackPath};
        enterDataFolder(*options, track);
        Music::getInstance().useTrack(track.front());
        return withPlatform(*options, [&] { return replay(*options, std::move(*playable)); });
    }

    std::unique_ptr<InputSource> input;
    if (options->bot) {
        input = std::make_unique<Bot>();
    } else {
        auto script = InputScript::load(options->script, error);
        if (!script) return fail(error);
        input = std::make_unique<InputScript>(std::move(*script));
    }
    std::vector<std::string> tracks = tracksAt(options->track);
    if (tracks.empty()) return fail("no track in \"" + options->track + "\"");
    if (!options->record.empty()) {
        const std::string odd = RegularFile::oddKind(AtomicFile::target(options->record));
        if (!odd.empty())
            return fail("cannot write the replay \"" + options->record + "\": it is " + odd +
                        ", not a file");
    }
    enterDataFolder(*options, tracks);
    Random::seed(options->seed);
    return withPlatform(*options, [&] { return run(*options, *input, tracks); });
}
