// kestrava-sim: whole games without a window, as fast as the machine allows. The real
// Looper and scenes run on the headless renderer with a driven clock and a driven track
// position (one frame's worth of samples per frame), so the same arguments always give
// the same report.

#include <algorithm>
#include <chrono>
#include <cstdio>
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
#include "app/GameScene.h"
#include "app/Looper.h"
#include "app/System.h"
#include "app/TitleScene.h"
#include "game/Boss.h"
#include "game/EnemyManager.h"
#include "music/Music.h"
#include "music/TrackOrder.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"
#include "platform/system/Clock.h"
#include "platform/system/FileSearch.h"
#include "platform/system/ProcessUsage.h"
#include "platform/system/Random.h"
#include "platform/video/FloorFrame.h"
#include "platform/video/Window.h"
#include "resource/GameFolders.h"

using namespace platform;
using SteadyClock = std::chrono::steady_clock;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "kestrava-sim: %s\n", message.c_str());
    return 1;
}

// The file itself, or the mp3 files of a folder in the order the music select lists them.
std::vector<std::string> tracksAt(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) return {path};
    std::vector<std::string> names;
    if (auto entries = FileSearch::find(path, ".mp3"))
        for (const auto& entry : *entries)
            if (!entry.isDirectory) names.push_back(entry.name);
    std::sort(names.begin(), names.end(), TrackOrder::less);
    for (auto& name : names) name = path + "/" + name;
    return names;
}

// Decodes the track once up front, so an unusable one is refused before any frame runs.
bool trackIsUsable(const std::string& path) {
    int handle = SoftSound::load(path);  // says why on stderr when it fails
    if (handle < 0) return false;
    SoftSound::release(handle);
    return true;
}

double msSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

class Simulation {
public:
    Simulation(const SimOptions& options, InputSource& input) : options(options), input(input) {
        if (!options.shots.empty()) shots.emplace(options.shots);
    }

    // One game on `track`, from the title back to the title; false once the window is gone.
    bool playGame(const std::string& track, int gameNumber) {
        Music::getInstance().useTrack(track);
        if (!looper) looper.emplace();
        GameRecord record;
        BandRecord bands;
        bool started = false, fought = false;
        int frame = 0;
        while (frame < options.frames && !record.isBackAtTitle()) {
            ++frame;
            input.press(frame, *looper);
            const auto* game = dynamic_cast<const GameScene*>(looper->currentScene());
            const bool playing = game && game->getState() == GameScene::Playing;
            if (playing) {
                record.beforeFrame(*game);
                bands.beforeFrame(*game);
            }
            if (!pass()) return false;
            if (playing) {  // a playing scene is still there after its frame
                record.afterFrame(*game);
                bands.afterFrame();
                if (shots) shots->afterFrame(*game);
            }
            // From the frame that picks the track to the boss's first fighting frame.
            const auto* now = dynamic_cast<const GameScene*>(looper->currentScene());
            if (now && !fought) {
                if (!game) pickedAt = framesRun;
                fought = now->getEnemyManager()->getBoss()->getState() == Boss::Fighting;
                if (fought) flyIns.push_back({pickedAt, framesRun});
            }
            if (game) started = true;
            if (started && dynamic_cast<const TitleScene*>(looper->currentScene()))
                record.leftToTitle();
        }
        if (options.reportUsage) std::printf("game %d: %s\n", gameNumber, track.c_str());
        std::fputs(record.report(started, frame).c_str(), stdout);
        std::fputs(bands.report().c_str(), stdout);
        // A game still on at its cap is left as closing the window would leave it.
        if (!record.isBackAtTitle()) looper.reset();
        return true;
    }

    // The last frame's present, and the frame times.
    void finish() {
        if (!options.timing || framesRun == 0) return;
        endFrame();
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

private:
    // The main loop's pass, as in the game: present (the previous frame), messages, clear,
    // the frame, the 60 Hz wait. A frame's time leaves out only the wait.
    bool pass() {
        const auto presentStart = SteadyClock::now();
        if (Window::present() != 0) return false;
        if (framesRun > 0) endFrame(presentStart);
        if (Window::processMessages() != 0) return false;
        const auto workStart = SteadyClock::now();
        if (Window::clear() != 0) return false;
        looper->frame();
        workMs = msSince(workStart);
        looper->waitForNextFrame();
        Sound::advanceFrame();
        ++framesRun;
        return true;
    }
    // A frame's time: its clear, update and draw, and its present until the pixels are done.
    void endFrame(std::optional<SteadyClock::time_point> presentStart = std::nullopt) {
        if (!options.timing) return;
        if (!presentStart) {
            presentStart = SteadyClock::now();
            Window::present();
        }
        FloorFrame::finish();
        times.add(workMs + msSince(*presentStart));
    }

    const SimOptions& options;
    InputSource& input;
    std::optional<Looper> looper;
    std::optional<StageShots> shots;
    FrameTimes times;
    double workMs = 0.0;
    int framesRun = 0;
    int pickedAt = 0;
    std::vector<std::pair<int, int>> flyIns;  // frames from each pick to its first fight
};

int run(const SimOptions& options, InputSource& input, const std::vector<std::string>& tracks) {
    Simulation simulation(options, input);
    for (int game = 1; game <= options.games; ++game) {
        if (!simulation.playGame(tracks[static_cast<std::size_t>(game - 1) % tracks.size()], game))
            break;
        if (options.reportUsage)
            std::printf("after game %d: %s\n", game, ProcessUsage::now().describe().c_str());
    }
    simulation.finish();
    if (!simulation.saveShots())
        return fail("cannot write the pictures into \"" + options.shots + "\"");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<SimOptions> options = SimOptions::parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "kestrava-sim: %s\n%s", error.c_str(), SimOptions::usage());
        return 2;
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
    if (tracks.empty()) return fail("no mp3 file in \"" + options->track + "\"");
    for (const auto& track : tracks)
        if (!trackIsUsable(track)) return fail("cannot use track \"" + track + "\"");
    // Installed, it plays on the installed pictures, as the game does; the paths it was given
    // stay where the caller meant them.
    if (!std::filesystem::is_directory("dat")) {
        for (auto& track : tracks) track = std::filesystem::absolute(track).string();
        if (!options->shots.empty())
            options->shots = std::filesystem::absolute(options->shots).string();
        GameFolders::enterDataFolder();
    }

    // Only a folder without the game's pictures is refused; a damaged or missing picture is
    // left out and the game plays on, as the game itself does.
    std::error_code notThere;
    if (!std::filesystem::is_directory("dat/image", notThere))
        return fail(
            "the game's pictures are missing (dat/image); run it from the game's folder or install "
            "the game");

    // Nothing may depend on the machine: time, the track's position and chance are driven.
    // Timed runs keep the game's real clock, which only paces the frames and times the
    // background movie, so they play the same game.
    Sound::driveByFrames();
    if (!options->timing) Clock::drive(0);
    Random::seed(options->seed);
    Window::setHeadless(true);
    System system;
    if (!system.initialize()) {
        system.finalize();
        return fail("the headless renderer does not start");
    }
    int code = run(*options, *input, tracks);
    system.finalize();
    return code;
}
