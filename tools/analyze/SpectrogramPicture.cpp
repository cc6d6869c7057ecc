#include "SpectrogramPicture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/video/Graphics.h"

namespace {

constexpr int kEntriesPerRow = SoundWave::SPECTRUM_SIZE / SpectrogramPicture::kSpectrumHeight;
constexpr int kStripHeight = 12;
constexpr int kStripGap = 2;
constexpr int kStripsHeight = BandFiring::kBands * (kStripHeight + kStripGap) + kStripGap;
constexpr float kRangeDb = 90.0f;  // quieter than the loudest point by more than this is black
constexpr std::uint32_t kBackground = 0xFF101018;

std::uint32_t argb(float r, float g, float b) {
    auto channel = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Black through purple and orange to pale yellow: loud stands out, quiet stays readable.
std::uint32_t heat(float t) {
    static constexpr std::array<std::array<float, 3>, 5> stops{{
        {0.00f, 0.00f, 0.02f}, {0.34f, 0.06f, 0.43f}, {0.80f, 0.22f, 0.30f},
        {0.98f, 0.60f, 0.05f}, {0.99f, 0.99f, 0.75f}}};
    t = std::clamp(t, 0.0f, 1.0f) * (stops.size() - 1);
    size_t i = std::min<size_t>(size_t(t), stops.size() - 2);
    float f = t - i;
    const auto& a = stops[i];
    const auto& b = stops[i + 1];
    return argb(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f);
}

}  // namespace

SpectrogramPicture::SpectrogramPicture(std::int64_t frameCount, int level)
    : frameCount_(std::max<std::int64_t>(frameCount, 1)),
      level_(level),
      width_(int(std::min<std::int64_t>(frameCount_, kMaxWidth))),
      loudest_(size_t(width_) * kSpectrumHeight, 0.0f),
      framesInColumn_(width_, 0),
      firingFrames_(size_t(BandFiring::kBands) * width_, 0) {}

int SpectrogramPicture::height() const { return kStripsHeight + kSpectrumHeight; }

int SpectrogramPicture::columnOf(std::int64_t frame) const {
    return int(std::clamp<std::int64_t>(frame * width_ / frameCount_, 0, width_ - 1));
}

void SpectrogramPicture::addFrame(std::int64_t frame, const BandFiring::Levels& levels) {
    const int column = columnOf(frame);
    ++framesInColumn_[column];
    for (int band = 0; band < BandFiring::kBands; ++band)
        if (BandFiring::fires(levels, band, level_)) ++firingFrames_[size_t(band) * width_ + column];
    float* rows = &loudest_[size_t(column) * kSpectrumHeight];
    for (int i = 0; i < SoundWave::SPECTRUM_SIZE; ++i) {
        float& cell = rows[i / kEntriesPerRow];
        cell = std::max(cell, SoundWave::getSpectrum(i));
    }
}

std::vector<std::uint32_t> SpectrogramPicture::render() const {
    std::vector<std::uint32_t> pixels(size_t(width_) * height(), kBackground);
    // Band strips, highest band on top so they line up with the spectrogram below.
    for (int band = 0; band < BandFiring::kBands; ++band) {
        int top = kStripGap + (BandFiring::kBands - 1 - band) * (kStripHeight + kStripGap);
        for (int x = 0; x < width_; ++x) {
            int frames = std::max(framesInColumn_[x], 1);
            float share = float(firingFrames_[size_t(band) * width_ + x]) / frames;
            std::uint32_t colour = share > 0 ? argb(0.3f + 0.7f * share, 0.9f * share + 0.1f, 0.2f) : 0xFF202030;
            for (int y = top; y < top + kStripHeight; ++y) pixels[size_t(y) * width_ + x] = colour;
        }
    }
    float loudest = *std::max_element(loudest_.begin(), loudest_.end());
    float topDb = 20.0f * std::log10(std::max(loudest, 1e-12f));
    for (int x = 0; x < width_; ++x) {
        for (int row = 0; row < kSpectrumHeight; ++row) {
            float db = 20.0f * std::log10(std::max(loudest_[size_t(x) * kSpectrumHeight + row], 1e-12f));
            int y = kStripsHeight + kSpectrumHeight - 1 - row;  // low frequencies at the bottom
            pixels[size_t(y) * width_ + x] = heat(1.0f - (topDb - db) / kRangeDb);
        }
    }
    // Thin grey lines where one band ends and the next begins.
    for (int band = 1; band < BandFiring::kBands; ++band) {
        int y = kStripsHeight + kSpectrumHeight - 1 - band * BandFiring::kBandWidth / kEntriesPerRow;
        for (int x = 0; x < width_; x += 2) pixels[size_t(y) * width_ + x] = 0xFF808080;
    }
    return pixels;
}

bool SpectrogramPicture::save(const std::string& path) const {
    std::vector<std::uint32_t> pixels = render();
    return platform::Graphics::savePng(path, pixels.data(), width_, height()) == 0;
}
