#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "game/Task.h"

// The per-frame analyser: an FFT of the loaded track at its playback position, and for
// every spectrum entry how many analyses in a row its magnitude has risen. The arrays it
// works on are shared by the whole process and keep their values from game to game.
class SoundWave : public Task {
public:
    static constexpr int SPECTRUM_SIZE = 16384;

    // One analysis of the track loaded in Music, at what the listener hears now.
    bool update() override;
    void draw() override;

    // Rise counter of entry i (0..SPECTRUM_SIZE-1, not checked).
    static int getRiseCount(int i);
    // Magnitude of entry i at the latest analysis.
    static float getSpectrum(int i);

    // One analysis of any soft sound at `position` (sample frames): what update() runs.
    // A failed position (negative) changes no magnitude, so nothing rises.
    static void analyze(int softSoundHandle, std::int64_t position);

    // Every analysis's position passes through `tap` (empty: none): a recording notes it, a
    // replay hands back the one it recorded.
    static void setPositionTap(std::function<std::int64_t(std::int64_t)> tap);
    // The three arrays of SPECTRUM_SIZE entries each, to carry them over to another run.
    // A span of another size is a broken invariant: Error::finish.
    static void copyState(std::span<float> spectrum, std::span<float> previousSpectrum,
                          std::span<std::int32_t> riseCount);
    static void setState(std::span<const float> spectrum, std::span<const float> previousSpectrum,
                         std::span<const std::int32_t> riseCount);
};
