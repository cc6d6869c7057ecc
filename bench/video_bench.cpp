// A replay rendered to a video: each iteration is one second of video (60 fighting frames of
// the real game scene drawn on the back end the game picks, read back and encoded with their
// sound), as kestrava-sim --video makes it. Its floor is the same second drawn and read back
// without encoding, measured in the same run: what is left is the encoder's share.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "FightScene.h"
#include "app/Fps.h"
#include "app/FramePass.h"
#include "app/ScreenSize.h"
#include "platform/video/Window.h"
#include "platform/video/movie/VideoFile.h"

namespace {

constexpr int kFramesPerSecond = Fps::kFramesPerSecond;
constexpr int kSampleRate = 44100;

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int coresToRunOn() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// One second of the fight drawn and read back; encoded too when `file` is given.
void videoSecond(FightScene& fight, std::vector<std::uint32_t>& picture,
                 const std::vector<std::int16_t>& sound, platform::VideoFile* file) {
    using platform::Window;
    // As the simulator records a video: the game's pass, the picture read once it is shown.
    const auto keep = [&] {
        Window::readPixels(picture);
        if (file) {
            file->addPicture(picture.data(), kScreenWidth, kScreenHeight);
            file->addSound(sound.data(), kSampleRate / kFramesPerSecond);
        }
    };
    for (int i = 0; i < kFramesPerSecond; ++i)
        FramePass::around([&fight] { fight.frame(); }, {{}, keep});
}

void BM_ReplayVideoSecond(benchmark::State& state) {
    if (!ensureBenchWindow() || chdir(KESTRAVA_SOURCE_DIR) != 0) {
        state.SkipWithError("no window or game folder");
        return;
    }
    const std::string folder = std::filesystem::temp_directory_path() / "kestrava-video-bench";
    std::filesystem::create_directories(folder);
    const std::string path = folder + (state.range(1) ? "/bench.webm" : "/bench.mp4");
    platform::VideoFile::Format format;
    format.width = kScreenWidth;
    format.height = kScreenHeight;
    format.sampleRate = kSampleRate;
    format.channels = 2;
    std::string error;
    auto file = platform::VideoFile::create(path, format, error);
    if (!file) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::int16_t> sound(kSampleRate / kFramesPerSecond * 2);
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] = static_cast<std::int16_t>(8000 * std::sin(double(i / 2) * 0.06));
    std::vector<std::uint32_t> picture;
    FightScene fight(static_cast<int>(state.range(0)));

    // The floor: seconds drawn without encoding.
    constexpr int kFloorSeconds = 3;
    const double floorCpuStart = processCpuSeconds();
    for (int s = 0; s < kFloorSeconds; ++s) videoSecond(fight, picture, sound, nullptr);
    const double floorCpu = (processCpuSeconds() - floorCpuStart) / kFloorSeconds;

    const double cpuStart = processCpuSeconds();
    std::int64_t seconds = 0;
    for (auto _ : state) {
        videoSecond(fight, picture, sound, file.get());
        ++seconds;
    }
    // The encoders' queues belong to the work.
    const bool finished = file->finish(error);
    const double cpu =
        (processCpuSeconds() - cpuStart) / double(std::max<std::int64_t>(seconds, 1));
    std::filesystem::remove_all(folder);
    if (!finished) state.SkipWithError(error.c_str());
    state.counters["x_realtime"] = benchmark::Counter(double(seconds), benchmark::Counter::kIsRate);
    state.counters["fps"] =
        benchmark::Counter(double(seconds * kFramesPerSecond), benchmark::Counter::kIsRate);
    state.counters["cpu_s_per_video_s"] = cpu;
    state.counters["floor_cpu_s"] = floorCpu;
    state.counters["encoder_share"] = cpu > 0 ? (cpu - floorCpu) / cpu : 0.0;
    state.counters["cores"] = coresToRunOn();
}
// Boss bullets, and 0 for H.264 + AAC, 1 for VP9 + Opus.
BENCHMARK(BM_ReplayVideoSecond)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(10.0);

}  // namespace
