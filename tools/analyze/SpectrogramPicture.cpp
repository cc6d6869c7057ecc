/*
 * Gathers a track's analysis frame by frame into picture columns, then draws them as a spectrogram
 * with a strip per band showing how often it fires. The constructor fixes the number of columns,
 * and addFrame() folds the spectrum SoundWave holds at that moment into the frame's column, so it
 * must be called while that frame's analysis is current. Loudness is kept linear until save(),
 * because decibels are drawn relative to the loudest point of the whole track. save() then draws
 * each part into its own area of a new Canvas.
 */
#include "SpectrogramPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "Canvas.h"
#include "app/Fps.h"

namespace {

// The spectrum size must be a multiple of the picture height. With a remainder, the last entries
// would get a row index beyond the column in addFrame().
constexpr int kEntriesPerRow = SoundWave::SPECTRUM_SIZE / SpectrogramPicture::kSpectrumHeight;
constexpr int kStripHeight = 12;
constexpr int kStripGap = 2;
// A gap above each strip and one below the last: five bands give 5 * 14 + 2 = 72 pixels, which
// puts the spectrogram's top at 30 + 72 + 8 = 110.
constexpr int kStripsHeight = BandFiring::kBands * (kStripHeight + kStripGap) + kStripGap;
constexpr int kLeft = 76;    // frequency labels
constexpr int kRight = 190;  // band names
constexpr int kTitleHeight = 30;
constexpr int kSpectrumTop = kTitleHeight + kStripsHeight + 8;
constexpr int kTimeAxisHeight = 34;
constexpr int kLegendHeight = 48;
constexpr int kLabelSize = 13;
constexpr float kRangeDb = 90.0f;  // quieter than the loudest point by more than this is black
constexpr std::uint32_t kBackground = 0xFF101018;
// No alpha here, as Canvas::text takes a plain RGB colour; the colours for set() and fillRect()
// carry their 0xFF.
constexpr std::uint32_t kInk = 0xD8D8E0;
constexpr std::uint32_t kTick = 0xFF9090A0;

std::uint32_t argb(float r, float g, float b) {
    // Clamped before scaling, so a value above 1 cannot spill into the neighbouring channel; the
    // 0.5 rounds to the nearest step.
    auto channel = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Black through purple and orange to pale yellow: loud stands out, quiet stays readable.
std::uint32_t heat(float t) {
    static constexpr std::array<std::array<float, 3>, 5> stops{{{0.00f, 0.00f, 0.02f},
                                                                {0.34f, 0.06f, 0.43f},
                                                                {0.80f, 0.22f, 0.30f},
                                                                {0.98f, 0.60f, 0.05f},
                                                                {0.99f, 0.99f, 0.75f}}};
    t = std::clamp(t, 0.0f, 1.0f) * (stops.size() - 1);
    // Stops at the last but one colour, so that t = 1 gives i = 3 and f = 1 and blends fully into
    // the fifth colour instead of reading past it. A t of 0.5 becomes 2.0, exactly the middle
    // colour.
    size_t i = std::min<size_t>(size_t(t), stops.size() - 2);
    float f = t - i;
    const auto& a = stops[i];
    const auto& b = stops[i + 1];
    return argb(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f);
}

// Even the smallest share starts from a visible red, well apart from the dark blue for a band that
// did not fire, so a single firing frame in a wide column is not lost. A share of 1 is yellow.
std::uint32_t firingColour(float share) {
    return share > 0 ? argb(0.3f + 0.7f * share, 0.9f * share + 0.1f, 0.2f) : 0xFF202030;
}

int stripTop(int band) {
    // Highest band on top, so the strips line up with the spectrogram below.
    return kTitleHeight + kStripGap + (BandFiring::kBands - 1 - band) * (kStripHeight + kStripGap);
}

// Minutes run on past 59, as there is no hours field: 75 seconds give 1:15 and 3600 give 60:00.
std::string minutesAndSeconds(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

// One column for three frames, between 800 and 12000, but no more columns than frames. 10800
// frames give 3600 columns, 500 frames give 500, and an empty track gives 1.
int SpectrogramPicture::defaultColumns(std::int64_t frameCount) {
    const std::int64_t perSecond = std::clamp<std::int64_t>(frameCount / 3, 800, 12000);
    return int(std::max<std::int64_t>(1, std::min(frameCount, perSecond)));
}

// At least one frame and one column are assumed even for an empty track, which keeps the divisions
// by either from dividing by zero. Members are initialised in the order of their declaration, so
// frameCount_ has to be declared before columns_, and columns_ before the three arrays sized by
// it.
SpectrogramPicture::SpectrogramPicture(std::int64_t frameCount, int level, int columns,
                                       int sampleRate, std::string title)
    : frameCount_(std::max<std::int64_t>(frameCount, 1)),
      level_(level),
      columns_(int(
          std::clamp<std::int64_t>(std::min<std::int64_t>(columns, frameCount_), 1, kMaxColumns))),
      sampleRate_(sampleRate),
      title_(std::move(title)),
      loudest_(size_t(columns_) * kSpectrumHeight, 0.0f),
      framesInColumn_(columns_, 0),
      firingFrames_(size_t(BandFiring::kBands) * columns_, 0) {}

int SpectrogramPicture::width() const { return kLeft + columns_ + kRight; }

int SpectrogramPicture::height() const {
    return kSpectrumTop + kSpectrumHeight + kTimeAxisHeight + kLegendHeight;
}

// The product is computed in 64 bits. With 1000 frames on 800 columns, frame 5 goes to column 4
// and frame 999 to 799; a frame past the announced count lands in the last column.
int SpectrogramPicture::columnOf(std::int64_t frame) const {
    return int(std::clamp<std::int64_t>(frame * columns_ / frameCount_, 0, columns_ - 1));
}

void SpectrogramPicture::addFrame(std::int64_t frame, const BandFiring::Levels& levels) {
    const int column = columnOf(frame);
    ++framesInColumn_[column];
    for (int band = 0; band < BandFiring::kBands; ++band)
        if (BandFiring::fires(levels, band, level_))
            ++firingFrames_[size_t(band) * columns_ + column];
    // This array is stored column by column, the firing counts band by band; the drawing code
    // relies on the same two layouts.
    float* rows = &loudest_[size_t(column) * kSpectrumHeight];
    for (int i = 0; i < SoundWave::SPECTRUM_SIZE; ++i) {
        float& cell = rows[i / kEntriesPerRow];
        // Keeps the peak over the row's entries and the column's frames, so a short loud sound is
        // not averaged away.
        cell = std::max(cell, SoundWave::getSpectrum(i));
    }
}

void SpectrogramPicture::drawStrips(Canvas& canvas) const {
    const double khzPerEntry = sampleRate_ / 2.0 / SoundWave::SPECTRUM_SIZE / 1000.0;
    for (int band = 0; band < BandFiring::kBands; ++band) {
        const int top = stripTop(band);
        for (int x = 0; x < columns_; ++x) {
            // A column that received no frame has a count of 0; dividing by 1 instead gives it a
            // share of 0.
            const int frames = std::max(framesInColumn_[x], 1);
            const float share = float(firingFrames_[size_t(band) * columns_ + x]) / frames;
            canvas.fillRect(kLeft + x, top, 1, kStripHeight, firingColour(share));
        }
        char name[64];
        std::snprintf(name, sizeof name, "band %d  %.1f–%.1f kHz", band,
                      band * BandFiring::kBandWidth * khzPerEntry,
                      (band + 1) * BandFiring::kBandWidth * khzPerEntry);
        canvas.text(kLeft + columns_ + 8, top - 2, name, 11, kInk);
    }
    canvas.text(kLeft - 6, kTitleHeight + kStripsHeight / 2 - 8, "fires", kLabelSize, kInk,
                Canvas::Align::Right);
}

void SpectrogramPicture::drawSpectrogram(Canvas& canvas) const {
    const float loudest = *std::max_element(loudest_.begin(), loudest_.end());
    // The floor keeps the logarithm finite for silent cells, since log10(0) is minus infinity.
    const float topDb = 20.0f * std::log10(std::max(loudest, 1e-12f));
    for (int x = 0; x < columns_; ++x) {
        for (int row = 0; row < kSpectrumHeight; ++row) {
            const float db =
                20.0f * std::log10(std::max(loudest_[size_t(x) * kSpectrumHeight + row], 1e-12f));
            const int y =
                kSpectrumTop + kSpectrumHeight - 1 - row;  // low frequencies at the bottom
            // A cell 45 dB below the loudest gets 1 - 45 / 90 = 0.5, the middle of the colour
            // scale; beyond 90 dB the value is negative and heat() clamps it to black.
            canvas.set(kLeft + x, y, heat(1.0f - (topDb - db) / kRangeDb));
        }
    }
    // Thin grey lines where one band ends and the next begins.
    for (int band = 1; band < BandFiring::kBands; ++band) {
        // The line lies on the first row of the upper band. Drawing every second pixel leaves the
        // spectrum visible between the dots.
        const int y =
            kSpectrumTop + kSpectrumHeight - 1 - band * BandFiring::kBandWidth / kEntriesPerRow;
        for (int x = 0; x < columns_; x += 2) canvas.set(kLeft + x, y, 0xFF808080);
    }
}

void SpectrogramPicture::drawFrequencyAxis(Canvas& canvas) const {
    const double nyquistKhz = sampleRate_ / 2000.0;
    // Wider ranges get wider steps so the labels stay apart: 44100 Hz reaches 22.05 kHz and is
    // labelled every 4 kHz, 16000 Hz reaches 8 and is labelled every 2.
    const int step = nyquistKhz > 12 ? 4 : nyquistKhz > 6 ? 2 : 1;
    for (int khz = 0; khz <= nyquistKhz; khz += step) {
        const int y = kSpectrumTop + kSpectrumHeight - 1 -
                      int(khz / nyquistKhz * (kSpectrumHeight - 1) + 0.5);
        canvas.fillRect(kLeft - 5, y, 5, 1, kTick);
        canvas.text(kLeft - 8, y - 8, std::to_string(khz) + " kHz", kLabelSize, kInk,
                    Canvas::Align::Right);
    }
}

void SpectrogramPicture::drawTimeAxis(Canvas& canvas) const {
    const double seconds = frameCount_ / static_cast<double>(Fps::kFramesPerSecond);
    const double columnsPerSecond = columns_ / seconds;
    static constexpr int kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1200};
    // Starts with the longest step, which stays if no candidate leaves 70 pixels between labels.
    // For 3600 columns over 180 seconds, 20 pixels a second, 2 s gives 40 and 5 s gives 100, so 5
    // is chosen.
    int step = kSteps[std::size(kSteps) - 1];
    for (int candidate : kSteps) {
        if (candidate * columnsPerSecond >= 70) {
            step = candidate;
            break;
        }
    }
    const int top = kSpectrumTop + kSpectrumHeight;
    for (int t = 0; t <= seconds; t += step) {
        const int x = kLeft + int(t * columnsPerSecond);
        canvas.fillRect(x, top, 1, 5, kTick);
        canvas.text(x, top + 7, minutesAndSeconds(t), kLabelSize, kInk, Canvas::Align::Centre);
    }
    canvas.text(kLeft + columns_ + 8, top + 7, "time (m:ss)", kLabelSize, kInk);
}

void SpectrogramPicture::drawLegend(Canvas& canvas) const {
    const int top = kSpectrumTop + kSpectrumHeight + kTimeAxisHeight;
    const int barWidth = 180;
    // Both bars use the colour functions of the figure itself, so a changed palette shows up here
    // too. Dividing by barWidth - 1 lets the last column reach the full 1.
    for (int x = 0; x < barWidth; ++x)
        canvas.fillRect(kLeft + x, top + 4, 1, 12, heat(float(x) / (barWidth - 1)));
    canvas.text(kLeft + barWidth + 8, top + 2, "loudness: -90 dB to the loudest point", kLabelSize,
                kInk);
    // Starts at 1/180 and not at 0, so the bar leaves out the separate colour for a band that did
    // not fire.
    for (int x = 0; x < barWidth; ++x)
        canvas.fillRect(kLeft + x, top + 26, 1, 12, firingColour(float(x + 1) / barWidth));
    char text[128];
    // The trigger printed is band 0's; the base is looked up per band, so the text holds for the
    // other strips as long as their bases are equal.
    std::snprintf(text, sizeof text,
                  "band fires at level %d (trigger %d): brighter = in more of the column's frames",
                  level_, BandFiring::trigger(0, level_));
    canvas.text(kLeft + barWidth + 8, top + 24, text, kLabelSize, kInk);
}

// The collected data is left unchanged, so it can be saved again, or after more frames were added.
// The result is that of writing the file.
bool SpectrogramPicture::save(const std::string& path) const {
    Canvas canvas(width(), height(), kBackground);
    canvas.text(kLeft, 6, title_, 15, 0xFFFFFF);
    drawStrips(canvas);
    drawSpectrogram(canvas);
    drawFrequencyAxis(canvas);
    drawTimeAxis(canvas);
    drawLegend(canvas);
    return canvas.save(path);
}
