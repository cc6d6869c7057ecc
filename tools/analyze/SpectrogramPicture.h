#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BandFiring.h"

class Canvas;

// A picture of a whole track's analysis: the spectrogram (time to the right, frequency
// upwards, loudness as colour) under one strip per band that marks the frames firing at
// the chosen level, with a time axis in seconds, a frequency axis in kHz, the bands named
// beside their strips and a legend. Several frames fold into one column.
class SpectrogramPicture {
public:
    static constexpr int kSpectrumHeight = 512;
    static constexpr int kMaxColumns = 20000;

    // About 20 columns a second, between 800 and 12000, never more than one per frame.
    static int defaultColumns(std::int64_t frameCount);

    SpectrogramPicture(std::int64_t frameCount, int level, int columns, int sampleRate,
                       std::string title);
    // Frame `frame` of the analysis, taken from SoundWave's latest spectrum.
    void addFrame(std::int64_t frame, const BandFiring::Levels& levels);
    int columns() const { return columns_; }
    int width() const;
    int height() const;
    bool save(const std::string& path) const;

private:
    int columnOf(std::int64_t frame) const;
    void drawStrips(Canvas& canvas) const;
    void drawSpectrogram(Canvas& canvas) const;
    void drawFrequencyAxis(Canvas& canvas) const;
    void drawTimeAxis(Canvas& canvas) const;
    void drawLegend(Canvas& canvas) const;

    std::int64_t frameCount_;
    int level_;
    int columns_;
    int sampleRate_;
    std::string title_;
    std::vector<float> loudest_;  // per column, row: the largest magnitude seen
    std::vector<int> framesInColumn_;
    std::vector<int> firingFrames_;  // per band, column
};
