#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchWindow.h"
#include "FightScene.h"
#include "app/Fps.h"
#include "app/FramePass.h"
#include "platform/video/Window.h"
#include "platform/video/measure/DrawingStats.h"
#include "platform/video/measure/DrawingSwitches.h"
#include "platform/video/measure/FloorFrame.h"
#include "resource/Image.h"

using platform::Window;

namespace {

// Fighting frames with N boss bullets one after another, each as the main loop runs it
// (messages, clear, update, draw, present) without the 60 Hz wait, timed on the wall
// clock until its present is done: what a player waits for a frame. Reports the
// distribution of the frames after the first (median, 99th percentile, worst, how many
// missed 16.7 ms) and the first apart: the scene's first drawing, in a window that has
// shown a frame before (the game's title has), with the pictures prepared as the game
// loads them. Its bullets all appear at once, so it starts making their turned copies
// (`first_turned_copies`, at most a few hundred a frame; the rest follow over the next
// frames), which a fight makes a few at a time as new kinds and angles are fired. Run under Xvfb
// for a real window. With KESTRAVA_FRAME_TIMES set, every frame's time in milliseconds is added to
// that file, a line each, for the distribution of a long run, with when it started (seconds on
// the steady clock, CLOCK_MONOTONIC: `perf record -k CLOCK_MONOTONIC` shares it).
void BM_FightFrameInWindow(benchmark::State& state) {
    if (!ensureBenchWindow() || chdir(KESTRAVA_SOURCE_DIR) != 0) {
        state.SkipWithError("no window or no game folder");
        return;
    }
    Image::getInstance().load();
    FightScene fight(static_cast<int>(state.range(0)));
    Window::clear();
    Window::present();
    const std::size_t copiesBefore = platform::DrawingStats::turnedCopies();
    std::size_t firstCopies = 0;
    std::vector<double> times;
    std::vector<double> starts;  // seconds on the steady clock, to find a frame in a profile
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        FramePass::around([&fight] { fight.frame(); });
        benchmark::DoNotOptimize(platform::DrawingSwitches::finish());
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        starts.push_back(std::chrono::duration<double>(start.time_since_epoch()).count());
        if (times.size() == 1) firstCopies = platform::DrawingStats::turnedCopies() - copiesBefore;
    }
    if (const char* path = std::getenv("KESTRAVA_FRAME_TIMES"))
        if (std::FILE* file = std::fopen(path, "a")) {
            for (std::size_t i = 0; i < times.size(); ++i)
                std::fprintf(file, "%.3f %.6f\n", times[i], starts[i]);
            std::fclose(file);
        }
    if (times.size() < 2) return;
    state.counters["first_ms"] = times.front();
    state.counters["first_turned_copies"] = static_cast<double>(firstCopies);
    times.erase(times.begin());
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["worst_ms"] = times.back();
    state.counters["turned_copies"] = static_cast<double>(platform::DrawingStats::turnedCopies());
    state.counters["turned_copies_mb"] =
        static_cast<double>(platform::DrawingStats::turnedCopyBytes()) / (1 << 20);
    state.counters["over_16_7ms"] = static_cast<double>(
        times.end() - std::upper_bound(times.begin(), times.end(), Fps::kFramePeriodMs));
}
BENCHMARK(BM_FightFrameInWindow)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1800)
    ->UseRealTime();

}  // namespace
