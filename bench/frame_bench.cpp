#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "BenchWindow.h"
#include "FightScene.h"
#include "app/Fps.h"
#include "app/FramePass.h"
#include "app/GameScene.h"
#include "app/IOnSceneChangedListener.h"
#include "app/TitleScene.h"
#include "game/Boss.h"
#include "game/BulletManager.h"
#include "game/EnemyManager.h"
#include "music/Music.h"
#include "music/MusicSelectScene.h"
#include "platform/system/Clock.h"
#include "platform/text/Text.h"
#include "platform/video/Graphics.h"
#include "platform/video/Window.h"
#include "platform/video/measure/DrawingSwitches.h"
#include "platform/video/measure/FloorFrame.h"
#include "resource/Image.h"

using platform::DrawingSwitches;
using platform::FloorFrame;
using platform::Window;

namespace {

double secondsOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
double cpuSeconds() { return secondsOf(CLOCK_PROCESS_CPUTIME_ID); }
double wallSeconds() { return secondsOf(CLOCK_MONOTONIC); }

// One pass of the game's main loop around `draw`, without the 60 Hz wait.
void gameFrame(const std::function<void()>& draw) { FramePass::around(draw); }

// The game's frame and a bare SDL frame, alternated so that both see the same
// machine; each is timed until its pixels are done. Reports the CPU milliseconds of
// each per frame (all threads of the process) and their ratio, and the wall-clock
// milliseconds of each.
void runAgainstFloor(benchmark::State& state, const std::function<void()>& draw,
                     const std::function<void()>& drawFloor) {
    double game = 0.0;
    double bare = 0.0;
    double wall = 0.0;
    double bareWall = 0.0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        const double wallStart = wallSeconds();
        gameFrame(draw);
        benchmark::DoNotOptimize(DrawingSwitches::finish());
        wall += wallSeconds() - wallStart;
        const double middle = cpuSeconds();
        const double wallMiddle = wallSeconds();
        drawFloor();
        benchmark::DoNotOptimize(DrawingSwitches::finish());
        bareWall += wallSeconds() - wallMiddle;
        game += middle - start;
        bare += cpuSeconds() - middle;
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["game_ms"] = game / frames * 1e3;
    state.counters["floor_ms"] = bare / frames * 1e3;
    state.counters["ratio"] = bare > 0.0 ? game / bare : 0.0;
    // What a player sees: with the rasteriser's own threads, wall time is below CPU time.
    state.counters["game_wall_ms"] = wall / frames * 1e3;
    state.counters["floor_wall_ms"] = bareWall / frames * 1e3;
}

// Against the bare frame of the picture the game's frame ends with.
void runSideBySide(benchmark::State& state, const std::function<void()>& draw, bool withPicture) {
    if (!ensureBenchWindow()) {
        state.SkipWithError("no window");
        return;
    }
    std::vector<std::uint32_t> picture;
    if (withPicture) {
        Window::clear();
        draw();
        if (!Window::readPixels(picture)) {
            state.SkipWithError("cannot read the game's picture back");
            return;
        }
    }
    FloorFrame floor(picture);
    if (!floor.isReady()) {
        state.SkipWithError("no floor frame");
        return;
    }
    runAgainstFloor(state, draw, [&floor] { floor.draw(); });
}

void BM_TitleFrame(benchmark::State& state) {
    if (!ensureBenchWindow() || chdir(KESTRAVA_SOURCE_DIR) != 0) {
        state.SkipWithError("no window or no game folder");
        return;
    }
    Image::getInstance().load();
    StayingListener listener;
    TitleScene title(&listener, Parameter());
    runSideBySide(
        state,
        [&title] {
            title.update();
            title.draw();
        },
        true);
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_MusicSelectFrame(benchmark::State& state) {
    if (!ensureBenchWindow() || chdir(KESTRAVA_SOURCE_DIR) != 0) {
        state.SkipWithError("no window or no game folder");
        return;
    }
    Music::getInstance().load();
    StayingListener listener;
    MusicSelectScene select(&listener, Parameter());
    runSideBySide(
        state,
        [&select] {
            select.update();
            select.draw();
        },
        true);
}
BENCHMARK(BM_MusicSelectFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Nothing but the frame-rate text, against a bare clear and present.
void BM_EmptyGameFrame(benchmark::State& state) {
    const std::string rate = Fps::text(60.0f);
    runSideBySide(
        state,
        [&rate] {
            platform::Text::setFontSize(16);
            platform::Text::draw(0, 0, rate, platform::Graphics::color(255, 255, 255));
        },
        false);
}
BENCHMARK(BM_EmptyGameFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A fighting frame of the real game scene (the movie, player, boss, the boss's
// bullets of the pattern mix kept at the count, the debug line) against a bare SDL
// frame that copies the movie's picture, then draws every sprite of a scene frame
// (player, boss, gauge, bullets) straight through SDL with its triangles ready.
void runFightFrames(benchmark::State& state, bool wholePictures = false) {
    if (!ensureBenchWindow() || chdir(KESTRAVA_SOURCE_DIR) != 0) {
        state.SkipWithError("no window or no game folder");
        return;
    }
    Image::getInstance().load();
    const int count = static_cast<int>(state.range(0));
    FightScene fight(count);

    std::vector<std::uint32_t> picture;
    Window::clear();
    platform::Graphics::drawImage(0, 0, Image::getInstance().getMovie(), true);
    if (!Window::readPixels(picture)) {
        state.SkipWithError("cannot read the movie's picture back");
        return;
    }
    FloorFrame floor(picture);
    if (!floor.isReady()) {
        state.SkipWithError("no floor frame");
        return;
    }
    Window::clear();
    floor.startCapture();
    fight.scene.draw();
    floor.stopCapture(wholePictures);
    std::int64_t floorFrames = 0;
    auto moviePicture = [](std::int64_t frame) {
        return frame * 1000 / Fps::kFramesPerSecond * 24 / 1000;
    };
    runAgainstFloor(
        state, [&] { fight.frame(); },
        [&] {
            ++floorFrames;
            floor.draw(moviePicture(floorFrames) != moviePicture(floorFrames - 1));
        });
    state.counters["bullets"] = static_cast<double>(fight.shot().getBullets().size());
}

void BM_FightFrame(benchmark::State& state) { runFightFrames(state); }
BENCHMARK(BM_FightFrame)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(1500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// The same with every turned picture drawn whole, transparent border included: what
// leaving the border out saves. The floor replays these whole pictures too.
void BM_FightFrameWholePictures(benchmark::State& state) {
    DrawingSwitches::setDrawingWholePictures(true);
    runFightFrames(state, true);
    DrawingSwitches::setDrawingWholePictures(false);
}
BENCHMARK(BM_FightFrameWholePictures)->Arg(1500)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
