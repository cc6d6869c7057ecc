#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "BenchWindow.h"
#include "app/Fps.h"
#include "app/IOnSceneChangedListener.h"
#include "app/TitleScene.h"
#include "music/Music.h"
#include "music/MusicSelectScene.h"
#include "platform/text/Text.h"
#include "platform/video/FloorFrame.h"
#include "platform/video/Graphics.h"
#include "platform/video/Window.h"
#include "resource/Image.h"

using platform::FloorFrame;
using platform::Window;

namespace {

// Scenes here never leave: no key is ever down.
class StayingListener : public IOnSceneChangedListener {
public:
    void onSceneChanged(SceneId, const Parameter&, bool) override {}
};

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One pass of the game's main loop around `draw`, as System::main runs it.
void gameFrame(const std::function<void()>& draw) {
    Window::present();
    Window::processMessages();
    Window::clear();
    draw();
}

// The game's frame and the bare SDL frame of the same picture, alternated so that
// both see the same machine; each is timed until its pixels are done. Reports the
// CPU milliseconds of each per frame and their ratio.
void runSideBySide(benchmark::State& state, const std::function<void()>& draw, bool withPicture) {
    if (!ensureBenchWindow()) {
        state.SkipWithError("no window");
        return;
    }
    // The floor shows exactly the picture the game's frame ends with.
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
    double game = 0.0;
    double bare = 0.0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        gameFrame(draw);
        benchmark::DoNotOptimize(FloorFrame::finish());
        const double middle = cpuSeconds();
        floor.draw();
        benchmark::DoNotOptimize(FloorFrame::finish());
        game += middle - start;
        bare += cpuSeconds() - middle;
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["game_ms"] = game / frames * 1e3;
    state.counters["floor_ms"] = bare / frames * 1e3;
    state.counters["ratio"] = bare > 0.0 ? game / bare : 0.0;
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

}  // namespace
