/*
 * Makes test audio in memory and finds the peak in a list of values. steadySine hands sineSamples
 * a constant amplitude, so they share one sample layout and rounding. audioFixture only joins a
 * name to the fixture folder and opens nothing.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

inline std::string audioFixture(const std::string& name) {
    return std::string(KESTRAVA_FIXTURE_DIR) + "/audio/" + name;
}

// Interleaved 16-bit samples: one sine per channel (frequency 0 = silence), its amplitude
// (0..1 of full scale) a function of the frame index.
inline std::vector<std::int16_t> sineSamples(int rate, std::int64_t frames,
                                             std::vector<double> frequencies,
                                             const std::function<double(std::int64_t)>& amplitude) {
    const size_t channels = frequencies.size();
    std::vector<std::int16_t> samples(frames * channels);
    // Sample c of frame i lands at i * channels + c: in stereo, the second channel of frame 3 is
    // index 7.
    for (std::int64_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels; ++c)
            samples[i * channels + c] = static_cast<std::int16_t>(
                std::lround(32767.0 * amplitude(i) *
                            std::sin(2 * std::numbers::pi * frequencies[c] * i / rate)));
    return samples;
}

inline std::vector<std::int16_t> steadySine(int rate, std::int64_t frames,
                                            std::vector<double> frequencies,
                                            double amplitude = 0.5) {
    return sineSamples(rate, frames, std::move(frequencies),
                       [amplitude](std::int64_t) { return amplitude; });
}

// Index of the largest value.
template <typename Values>
int peakIndex(const Values& values) {
    // Only a strictly larger value moves the peak, so ties go to the lowest index: {1, 5, 5} gives
    // 1. An empty container also gives 0.
    int best = 0;
    for (int i = 1; i < static_cast<int>(values.size()); ++i)
        if (values[i] > values[best]) best = i;
    return best;
}
