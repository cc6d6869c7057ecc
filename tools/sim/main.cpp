// kestrava-sim: whole games without a window, as fast as the machine allows. The real
// Looper and scenes run on the headless renderer with a driven clock and a driven track
// position (one frame's worth of samples per frame), so the same arguments always give
// the same report.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "BandRecord.h"
#include "Bot.h"
#include "GameRecord.h"
#include "InputScript.h"
#include "SimOptions.h"
#include "StageShots.h"
#include "app/GameScene.h"
#include "app/Looper.h"
#include "app/System.h"
#include "app/TitleScene.h"
#include "music/Music.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"
#include "platform/system/Clock.h"
#include "platform/system/Random.h"
#include "platform/video/Window.h"
#include "resource/Image.h"

using namespace platform;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "kestrava-sim: %s\n", message.c_str());
    return 1;
}

// Decodes the track once up front, so an unusable one is refused before any frame runs.
bool trackIsUsable(const std::string& path) {
    int handle = SoftSound::load(path);  // says why on stderr when it fails
    if (handle < 0) return false;
    SoftSound::release(handle);
    return true;
}

// Runs the frames; the game's objects are looked at between them.
int run(const SimOptions& options, InputSource& input) {
    Looper looper;
    GameRecord record;
    BandRecord bands;
    std::optional<StageShots> shots;
    if (!options.shots.empty()) shots.emplace(options.shots);
    bool started = false;
    int frame = 0;
    while (frame < options.frames && !record.isBackAtTitle()) {
        ++frame;
        input.press(frame, looper);
        const auto* game = dynamic_cast<const GameScene*>(looper.currentScene());
        const bool playing = game && game->getState() == GameScene::Playing;
        if (playing) {
            record.beforeFrame(*game);
            bands.beforeFrame(*game);
        }
        // The main loop's pass, as in the game.
        if (Window::present() != 0 || Window::processMessages() != 0 || Window::clear() != 0) break;
        looper.loop();
        Sound::advanceFrame();
        if (playing) {  // a playing scene is still there after its frame
            record.afterFrame(*game);
            bands.afterFrame();
            if (shots) shots->afterFrame(*game);
        }
        if (game) started = true;
        if (started && dynamic_cast<const TitleScene*>(looper.currentScene())) record.leftToTitle();
    }
    std::fputs(record.report(started, frame).c_str(), stdout);
    std::fputs(bands.report().c_str(), stdout);
    if (shots && !shots->save()) return fail("cannot write the pictures into \"" + options.shots + "\"");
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
    if (!trackIsUsable(options->track)) return fail("cannot use track \"" + options->track + "\"");

    // Nothing may depend on the machine: time, the track's position and chance are driven.
    Sound::driveByFrames();
    Clock::drive(0);
    Random::seed(options->seed);
    Window::setHeadless(true);
    System system;
    if (!system.initialize()) {
        system.finalize();
        return fail("the headless renderer does not start");
    }
    // The chosen track is the only one on the list, so it is row 0 of the music select.
    Music::getInstance().useTrack(options->track);
    if (Image::getInstance().getBoss() < 0) {
        system.finalize();
        return fail("the game's pictures are missing (dat/image); run it from the game's folder");
    }
    int code = run(*options, *input);
    system.finalize();
    return code;
}
