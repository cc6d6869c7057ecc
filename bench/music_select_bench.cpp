#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BenchWindow.h"
#include "FightScene.h"
#include "app/Keyboard.h"
#include "app/Pad.h"
#include "music/Music.h"
#include "music/MusicSelectScene.h"
#include "music/TrackRecords.h"
#include "platform/input/KeyCode.h"
#include "platform/video/Window.h"
#include "resource/GameFolders.h"

namespace fs = std::filesystem;
using platform::Window;

namespace {

constexpr int kKeyM = 0x32;  // types "m" on a US keyboard

// A music folder of `count` empty tracks of many initials, and a record for each of them.
class LongList {
public:
    explicit LongList(int count) {
        std::string pattern = (fs::temp_directory_path() / "kestrava-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        TrackRecords::Table table;
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%c%06d some artist - some title.mp3", 'a' + i % 26,
                          i);
            std::ofstream(folder_ / name);
            table[0x1000 + static_cast<std::uint64_t>(i)] = {i % 11, false, name};
        }
        std::ofstream(folder_ / "records.txt") << TrackRecords::format(table);
        TrackRecords::getInstance().open((folder_ / "records.txt").string());
        Music::getInstance().scan(folder_.string());
    }
    ~LongList() {
        TrackRecords::getInstance().close();
        // The game's own list again, for the benchmarks that show it.
        if (chdir(KESTRAVA_SOURCE_DIR) == 0) Music::getInstance().scan(GameFolders::playList());
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    LongList(const LongList&) = delete;
    LongList& operator=(const LongList&) = delete;

private:
    fs::path folder_;
};

// One pass of the main loop with `key` down in it (0: none), as the game runs the scene.
void selectFrame(MusicSelectScene& scene, int key) {
    Window::present();
    Window::processMessages();
    Window::clear();
    std::array<std::uint8_t, Keyboard::kKeyCount> down{};
    if (key) down[static_cast<std::size_t>(key)] = 1;
    Keyboard::getInstance().update(down);
    Pad::getInstance().update(0);
    scene.update();
    scene.draw();
}

// The process's CPU time: a busy machine's other work does not count.
double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double hundredTrackFrameMs = 0.0;  // from the first size, for the others' ratio

// The frames a player's music select draws: a fresh scene's first, then End, a typed
// initial, Page Up and Home, each key going down in a frame of its own, so most frames show
// rows not seen yet. `frame_ms` is a frame's CPU time (`frame_wall_ms` its wall-clock time);
// `x_100` that against the 100-track list's, measured before in the same run.
void BM_MusicSelectLongList(benchmark::State& state) {
    if (!ensureBenchWindow()) {
        state.SkipWithError("no window");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    LongList list(count);
    StayingListener listener;
    const int keys[] = {0, platform::KeyEnd,    0, kKeyM,
                        0, platform::KeyPageUp, 0, platform::KeyHome};
    std::int64_t frames = 0;
    const double cpuStart = cpuMs();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        MusicSelectScene scene(&listener, Parameter());
        for (int key : keys) selectFrame(scene, key);
        benchmark::DoNotOptimize(scene.getOffset());
        frames += std::size(keys);
    }
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    const double frameMs = (cpuMs() - cpuStart) / static_cast<double>(frames);
    state.counters["frame_ms"] = frameMs;
    state.counters["frame_wall_ms"] = wall.count() / static_cast<double>(frames);
    if (count == 100) hundredTrackFrameMs = frameMs;
    if (hundredTrackFrameMs > 0.0) state.counters["x_100"] = frameMs / hundredTrackFrameMs;
}
BENCHMARK(BM_MusicSelectLongList)
    ->Arg(100)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
