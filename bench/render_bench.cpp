#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "platform/video/Graphics.h"
#include "platform/video/Window.h"

using platform::Graphics;
using platform::Window;

namespace {

constexpr int kBullets = 2000;
constexpr int kBulletSize = 16;

// A soft round 16 x 16 bullet, written to a scratch file and loaded.
int loadBullet() {
    std::vector<std::uint32_t> argb(kBulletSize * kBulletSize);
    for (int y = 0; y < kBulletSize; ++y)
        for (int x = 0; x < kBulletSize; ++x) {
            const double d = std::hypot(x - 7.5, y - 7.5) / 8.0;
            const auto alpha = static_cast<std::uint32_t>(255 * std::fmax(0.0, 1.0 - d * d));
            argb[y * kBulletSize + x] = alpha << 24 | 0x40C0FFu;
        }
    char folder[] = "/tmp/kestrava-bench-XXXXXX";
    if (!mkdtemp(folder)) return -1;
    const std::string path = std::string(folder) + "/bullet.png";
    Graphics::savePng(path, argb.data(), kBulletSize, kBulletSize);
    const int handle = Graphics::loadImage(path);
    unlink(path.c_str());
    rmdir(folder);
    return handle;
}

// One frame of a dense bullet pattern: half drawn with alpha, half additive,
// each turned its own way; then present and wait for the pixels.
// Argument 0 switches the blend mode at every bullet (the worst case), 1 draws
// all alpha bullets first, then all additive ones.
void BM_BulletFrame(benchmark::State& state) {
    const bool grouped = state.range(0) == 1;
    if (!ensureBenchWindow()) {
        state.SkipWithError("no headless window");
        return;
    }
    const int bullet = loadBullet();
    if (bullet < 0) {
        state.SkipWithError("no bullet picture");
        return;
    }
    std::vector<std::uint32_t> pixels;
    int frame = 0;
    for (auto _ : state) {
        Window::clear();
        for (int i = 0; i < kBullets; ++i) {
            const bool additive = grouped ? i >= kBullets / 2 : i % 2 == 1;
            Graphics::setBlendMode(additive ? platform::BlendAdd : platform::BlendAlpha,
                                   additive ? 255 : 200);
            const double t = frame * 0.01 + i * 0.37;
            const auto x = static_cast<float>(640 + std::cos(t) * (i % 600));
            const auto y = static_cast<float>(480 + std::sin(t * 1.3) * (i % 460));
            Graphics::drawRotatedImage(x, y, 1.0, t, bullet, true);
        }
        Graphics::setBlendMode(platform::BlendNone, 0);
        Window::present();
        Window::readPixels(pixels);
        benchmark::DoNotOptimize(pixels.data());
        ++frame;
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BulletFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
