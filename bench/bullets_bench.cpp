#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "game/Shot.h"
#include "platform/video/Window.h"

namespace {

// Bullets spread over the window, flying slowly enough to stay inside for the whole run.
void fill(Shot& shot, int count) {
    for (int i = 0; i < count; ++i)
        shot.getBullets().emplace_back(static_cast<float>(40 + i % 1200), static_cast<float>(40 + i % 880),
                                       static_cast<float>(i) * 0.001f, 0.0001f, i % 17, i % 8, 0);
}

// One frame of the boss's group: every bullet moved and bounds-tested, the level step.
// Argument 1 also replaces 2% of the bullets each frame, as dense patterns do.
void BM_ShotUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool churn = state.range(1) == 1;
    Shot shot;
    fill(shot, count);
    auto& bullets = shot.getBullets();
    for (auto _ : state) {
        if (churn) {
            for (int i = 0; i < count / 50; ++i) {
                bullets.pop_front();
                bullets.emplace_back(640.0f, 480.0f, static_cast<float>(i) * 0.1f, 0.0001f, 0, 0, 0);
            }
        }
        shot.update();
        benchmark::DoNotOptimize(shot.getBulletCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ShotUpdate)->Args({50000, 0})->Args({50000, 1})->Unit(benchmark::kMicrosecond);

// The floor: the same move and bounds test on a packed array, no list, no virtual calls.
void BM_PackedMoveFloor(benchmark::State& state) {
    struct Packed {
        float x, y, stepX, stepY, speed;
        int count;
    };
    const int count = static_cast<int>(state.range(0));
    std::vector<Packed> packed;
    for (int i = 0; i < count; ++i) {
        const float angle = static_cast<float>(i) * 0.001f;
        packed.push_back({static_cast<float>(40 + i % 1200), static_cast<float>(40 + i % 880),
                          std::cos(angle), std::sin(angle), 0.0001f, 0});
    }
    for (auto _ : state) {
        int inside = 0;
        for (Packed& p : packed) {
            p.x += p.stepX * p.speed;
            p.y += p.stepY * p.speed;
            p.count += 1;
            inside += p.count < 60 || (p.x >= -8 && p.x <= 1288 && p.y >= -8 && p.y <= 968);
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PackedMoveFloor)->Arg(50000)->Unit(benchmark::kMicrosecond);

// One frame's drawing of the group with the shipped pictures, on the headless screen;
// every third bullet glows (additive). Includes waiting for the pixels.
void BM_ShotDraw(benchmark::State& state) {
    using platform::Window;
    Window::setHeadless(true);
    if ((!Window::isInitialized() && Window::initialize() != 0) || chdir(KESTRAVA_SOURCE_DIR) != 0) {
        state.SkipWithError("no headless window or game folder");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    Shot shot;
    fill(shot, count);
    int i = 0;
    for (Bullet& bullet : shot.getBullets())
        if (i++ % 3 == 0) bullet.setAdditive();
    std::vector<std::uint32_t> pixels;
    for (auto _ : state) {
        Window::clear();
        shot.draw();
        Window::readPixels(pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ShotDraw)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
