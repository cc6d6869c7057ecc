#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "BulletMix.h"
#include "app/Parameter.h"
#include "game/Boss.h"
#include "game/BulletManager.h"
#include "game/EnemyManager.h"
#include "game/Out.h"
#include "game/Player.h"
#include "game/Shot.h"
#include "music/MusicManager.h"
#include "platform/video/Window.h"
#include "platform/video/measure/DrawingSwitches.h"

namespace {

// The headless window and the game's folder. Bullets load the bullet pictures when
// the first one is made, so every benchmark here opens it before making any: made
// without a window, the pictures would stay missing for the whole run.
bool openGame(benchmark::State& state) {
    using platform::Window;
    Window::setHeadless(true);
    if ((Window::isInitialized() || Window::initialize() == 0) && chdir(KESTRAVA_SOURCE_DIR) == 0)
        return true;
    state.SkipWithError("no headless window or game folder");
    return false;
}

// Bullets spread over the window, flying slowly enough to stay inside for the whole run.
void fill(Shot& shot, int count) {
    for (int i = 0; i < count; ++i)
        shot.getBullets().emplace_back(static_cast<float>(40 + i % 1200),
                                       static_cast<float>(40 + i % 880),
                                       static_cast<float>(i) * 0.001f, 0.0001f, i % 17, i % 8, 0);
}

// One frame of the boss's group: every bullet moved and bounds-tested, the level step.
// Argument 1 also replaces 2% of the bullets each frame, as dense patterns do.
void BM_ShotUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool churn = state.range(1) == 1;
    if (!openGame(state)) return;
    Shot shot;
    fill(shot, count);
    auto& bullets = shot.getBullets();
    for (auto _ : state) {
        if (churn) {
            for (int i = 0; i < count / 50; ++i) {
                bullets.pop_front();
                bullets.emplace_back(640.0f, 480.0f, static_cast<float>(i) * 0.1f, 0.0001f, 0, 0,
                                     0);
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
    if (!openGame(state)) return;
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

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Our whole cost per live bullet per fighting frame, everything but the rasteriser:
// the player's shots, the boss's pattern routine, the boss's group moved and counted,
// the collision judge, and every bullet's drawing prepared and batched on the null
// back end. The group holds the count in every frame: topped up for the bullets the judge
// took, and what the routine fired beyond it dropped before the judge and the drawing.
void BM_FightCpuPerBullet(benchmark::State& state) {
    using platform::Window;
    if (!openGame(state)) return;
    const int count = static_cast<int>(state.range(0));
    Player player;
    EnemyManager enemies;
    BulletManager bullets;
    MusicManager music{Parameter()};
    Out out;
    for (int i = 0; i < 1000 && enemies.getBoss()->getState() != Boss::Fighting; ++i)
        enemies.update();
    int made = 0;
    platform::DrawingSwitches::setNullDrawing(true);
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        topUpWithPatternMix(*bullets.getEnemyShot(), count, made);
        player.update();
        enemies.update();
        bullets.updateShots(enemies, player, music);
        dropBulletsBeyond(*bullets.getEnemyShot(), count);
        out.judge(bullets, player, enemies);
        bullets.draw();
        Window::present();
        cpu += cpuSeconds() - start;
    }
    platform::DrawingSwitches::setNullDrawing(false);
    state.counters["ns_per_bullet"] = cpu / static_cast<double>(state.iterations()) / count * 1e9;
    state.counters["bullets"] = static_cast<double>(bullets.getEnemyShot()->getBullets().size());
}
BENCHMARK(BM_FightCpuPerBullet)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
