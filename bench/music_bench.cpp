#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "app/Fps.h"
#include "music/SoundWave.h"
#include "platform/audio/FftMagnitudes.h"
#include "platform/audio/SoftSound.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSize = SoundWave::SPECTRUM_SIZE;

// 30 s of stereo: two tones and some noise, so every bin has something to compare.
int syntheticTrack() {
    static const int handle = [] {
        const int frames = 30 * kRate;
        std::vector<std::int16_t> samples(2 * frames);
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0.0, 0.05);
        for (int i = 0; i < frames; ++i) {
            double t = double(i) / kRate;
            samples[2 * i] =
                std::int16_t(8000 * (std::sin(2 * std::numbers::pi * 220 * t) + noise(random)));
            samples[2 * i + 1] =
                std::int16_t(8000 * (std::sin(2 * std::numbers::pi * 1760 * t) + noise(random)));
        }
        return platform::SoftSound::createFromSamples(kRate, 2, std::move(samples));
    }();
    return handle;
}

// Decoding a whole committed track, in multiples of real time.
void BM_DecodeMp3(benchmark::State& state) {
    const std::string path =
        std::string(KESTRAVA_SOURCE_DIR) + "/tests/fixtures/audio/tone_44k_stereo_cbr_id3v1.mp3";
    double trackSeconds = 0;
    for (auto _ : state) {
        int handle = platform::SoftSound::load(path);
        int rate = 0;
        std::int64_t frames = 0;
        platform::SoftSound::getFormat(handle, &rate, nullptr, &frames);
        trackSeconds = double(frames) / rate;
        platform::SoftSound::release(handle);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(trackSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond);

// The floor of one analysis: FFTW's transform of the same size with the bin magnitudes,
// and a branch-free pass comparing 16384 entries with the previous ones (arrays laid out
// like the game's, so the pass vectorises alike).
float floorCurrent[kSize];
float floorPrevious[kSize];
int floorRises[kSize];

struct AnalysisFloor {
    platform::FftMagnitudes& fft = platform::FftMagnitudes::forSize(kSize);

    AnalysisFloor() {
        std::mt19937 random(2);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        std::generate(fft.input(), fft.input() + kSize, [&] { return sample(random); });
        std::generate(floorCurrent, floorCurrent + kSize, [&] { return sample(random); });
    }
    void run() {
        benchmark::DoNotOptimize(fft.transform());
        for (int i = 0; i < kSize; ++i) {
            floorRises[i] = (floorRises[i] + 1) & -int(floorCurrent[i] > floorPrevious[i]);
            floorPrevious[i] = floorCurrent[i];
        }
        benchmark::ClobberMemory();
    }
};

void BM_AnalysisFloor(benchmark::State& state) {
    AnalysisFloor floor;
    for (auto _ : state) floor.run();
}
BENCHMARK(BM_AnalysisFloor)->Unit(benchmark::kMicrosecond);

// CPU time of this thread, so that other processes on the machine do not count.
double threadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Best per-call CPU time of `call` over a few batches.
template <typename Call>
double bestMicroseconds(int batches, int calls, Call&& call) {
    double best = 1e9;
    for (int batch = 0; batch < batches; ++batch) {
        const double start = threadMicroseconds();
        for (int i = 0; i < calls; ++i) call();
        best = std::min(best, (threadMicroseconds() - start) / calls);
    }
    return best;
}

// One frame of the game's analysis: the spectrum at the playback position and the rise
// counters. x_floor compares it with the floor, both timed in batches taken in turn
// (best batch of each, thread CPU time), so the load of the machine hits both alike.
void BM_AnalysisFrame(benchmark::State& state) {
    const int track = syntheticTrack();
    std::int64_t frames = 0;
    platform::SoftSound::getFormat(track, nullptr, nullptr, &frames);
    std::int64_t position = 0;
    auto analyse = [&] {
        SoundWave::analyze(track, position);
        benchmark::DoNotOptimize(SoundWave::getRiseCount(kSize - 1));
        position = (position + kRate / Fps::kFramesPerSecond) % (frames - kSize);
    };
    for (auto _ : state) analyse();

    AnalysisFloor floor;
    double floorBest = 1e9;
    double analysisBest = 1e9;
    for (int round = 0; round < 10; ++round) {
        floorBest = std::min(floorBest, bestMicroseconds(1, 200, [&] { floor.run(); }));
        analysisBest = std::min(analysisBest, bestMicroseconds(1, 200, analyse));
    }
    state.counters["floor_us"] = floorBest;
    state.counters["analysis_us"] = analysisBest;
    state.counters["x_floor"] = analysisBest / floorBest;
}
BENCHMARK(BM_AnalysisFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
