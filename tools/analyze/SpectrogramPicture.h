#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BandFiring.h"

// A picture of a whole track's analysis: the spectrogram (time to the right, frequency
// upwards, loudness as colour) under one strip per band that marks the frames firing at
// the chosen level. Long tracks fold several frames into one column.
class SpectrogramPicture {
public:
    static constexpr int kMaxWidth = 1600;
    static constexpr int kSpectrumHeight = 512;

    SpectrogramPicture(std::int64_t frameCount, int level);
    // Frame `frame` of the analysis, taken from SoundWave's latest spectrum.
    void addFrame(std::int64_t frame, const BandFiring::Levels& levels);
    int width() const { return width_; }
    int height() const;
    bool save(const std::string& path) const;

private:
    int columnOf(std::int64_t frame) const;
    std::vector<std::uint32_t> render() const;

    std::int64_t frameCount_;
    int level_;
    int width_;
    std::vector<float> loudest_;             // per column, row: the largest magnitude seen
    std::vector<int> framesInColumn_;
    std::vector<int> firingFrames_;          // per band, column
};
