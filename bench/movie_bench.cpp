#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/ScreenSize.h"
#include "platform/system/Clock.h"
#include "platform/video/Graphics.h"
#include "platform/video/Movie.h"
#include "platform/video/Window.h"
#include "platform/video/movie/MovieDecoder.h"

using platform::Graphics;
using platform::Window;

namespace {

const std::string kMovie = KESTRAVA_SOURCE_DIR "/dat/movie/nc153131.ogv";

bool openWindow(benchmark::State& state) {
    Window::setHeadless(true);
    if (Window::isInitialized() || Window::initialize() == 0) return true;
    state.SkipWithError("no headless window");
    return false;
}

// A full-screen still of the movie's size with some texture in it.
int loadStill() {
    std::vector<std::uint32_t> argb(kScreenWidth * kScreenHeight);
    std::uint32_t seed = 1;
    for (auto& pixel : argb) {
        seed = seed * 1664525u + 1013904223u;
        pixel = 0xFF000000u | (seed >> 8 & 0x3F3F7F);
    }
    char folder[] = "/tmp/kestrava-bench-XXXXXX";
    if (!mkdtemp(folder)) return -1;
    const std::string path = std::string(folder) + "/still.png";
    Graphics::savePng(path, argb.data(), kScreenWidth, kScreenHeight);
    const int handle = Graphics::loadImage(path);
    unlink(path.c_str());
    rmdir(folder);
    return handle;
}

// One frame's drawing of a background, presented and read back so the pixels are done.
void drawFrame(int handle, std::vector<std::uint32_t>& pixels) {
    Window::clear();
    Graphics::drawImage(0, 0, handle, true);
    Window::present();
    Window::readPixels(pixels);
    benchmark::DoNotOptimize(pixels.data());
}

// The floor: a background that is a still picture.
void BM_StillBackgroundFrame(benchmark::State& state) {
    if (!openWindow(state)) return;
    const int still = loadStill();
    if (still < 0) {
        state.SkipWithError("no still picture");
        return;
    }
    std::vector<std::uint32_t> pixels;
    for (auto _ : state) drawFrame(still, pixels);
}
BENCHMARK(BM_StillBackgroundFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The movie as background. Argument 1: a new movie frame every time, so each
// iteration uploads one (at 24 fps in a 60 Hz game, that is 2 frames in 5); between
// frames (untimed) the worker gets the real time it has in play to decode ahead.
// Argument 0: the same movie frame again, the drawing alone.
void BM_MovieBackgroundFrame(benchmark::State& state) {
    const bool newFrames = state.range(0) == 1;
    if (!openWindow(state)) return;
    platform::Clock::drive(0);
    const int movie = Graphics::loadImage(kMovie);
    if (movie < 0 || platform::Movie::play(movie, platform::MoviePlayLoop, 0) != 0) {
        state.SkipWithError("no movie (dat/movie/nc153131.ogv)");
        return;
    }
    std::vector<std::uint32_t> pixels;
    for (auto _ : state) {
        if (newFrames) {
            state.PauseTiming();
            platform::Clock::advance(42);  // the next frame at 24 fps
            std::this_thread::sleep_for(std::chrono::milliseconds(42));
            state.ResumeTiming();
        }
        drawFrame(movie, pixels);
    }
    platform::Clock::useRealTime();
}
BENCHMARK(BM_MovieBackgroundFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worker's share: decoding one frame of the movie and turning it into RGB, in
// order, looping.
void BM_MovieDecodeFrame(benchmark::State& state) {
    auto decoder = platform::MovieDecoder::open(kMovie);
    if (!decoder) {
        state.SkipWithError("no movie (dat/movie/nc153131.ogv)");
        return;
    }
    platform::MovieFrame frame = decoder->makeFrame();
    int index = 0;
    for (auto _ : state) {
        decoder->decode(index, &frame);
        benchmark::DoNotOptimize(frame.planes.data());
        index = (index + 1) % decoder->frameCount();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieDecodeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
