#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "music/SoundWave.h"
#include "platform/audio/FftMagnitudes.h"
#include "platform/audio/SoftSound.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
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
            samples[2 * i] = std::int16_t(8000 * (std::sin(2 * std::numbers::pi * 220 * t) + noise(random)));
            samples[2 * i + 1] = std::int16_t(8000 * (std::sin(2 * std::numbers::pi * 1760 * t) + noise(random)));
        }
        return platform::SoftSound::createFromSamples(kRate, 2, std::move(samples));
    }();
    return handle;
}

// Decoding a whole committed track, in multiples of real time.
void BM_DecodeMp3(benchmark::State& state) {
    const std::string path = std::string(KESTRAVA_SOURCE_DIR) + "/tests/fixtures/audio/tone_44k_stereo_cbr_id3v1.mp3";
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

// The floor: FFTW's transform of the same size and the bin magnitudes, nothing else.
void BM_FftFloor(benchmark::State& state) {
    platform::FftMagnitudes& fft = platform::FftMagnitudes::forSize(kSize);
    std::mt19937 random(2);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::generate(fft.input(), fft.input() + kSize, [&] { return sample(random); });
    for (auto _ : state) benchmark::DoNotOptimize(fft.transform());
}
BENCHMARK(BM_FftFloor)->Unit(benchmark::kMicrosecond);

double floorMicroseconds() {
    platform::FftMagnitudes& fft = platform::FftMagnitudes::forSize(kSize);
    std::fill(fft.input(), fft.input() + kSize, 0.25f);
    double best = 1e9;
    for (int batch = 0; batch < 5; ++batch) {
        auto start = SteadyClock::now();
        for (int i = 0; i < 500; ++i) benchmark::DoNotOptimize(fft.transform());
        best = std::min(best, std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count() / 500);
    }
    return best;
}

// One frame of the game's analysis: the spectrum at the playback position and the rise
// counters; x_floor tells how far above the bare transform it costs.
void BM_AnalysisFrame(benchmark::State& state) {
    const int track = syntheticTrack();
    std::int64_t frames = 0;
    platform::SoftSound::getFormat(track, nullptr, nullptr, &frames);
    const double floor = floorMicroseconds();
    std::int64_t position = 0;
    auto start = SteadyClock::now();
    for (auto _ : state) {
        SoundWave::analyze(track, position);
        benchmark::DoNotOptimize(SoundWave::getRiseCount(kSize - 1));
        position = (position + kRate / 60) % (frames - kSize);
    }
    double perFrame = std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count() /
                      double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["floor_us"] = floor;
    state.counters["x_floor"] = perFrame / floor;
}
BENCHMARK(BM_AnalysisFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
