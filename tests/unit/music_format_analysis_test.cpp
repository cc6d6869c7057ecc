#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "music/SoundWave.h"
#include "pattern/Pattern.h"
#include "platform/audio/SoftSound.h"

namespace {

using platform::SoftSound;

// The same three seconds (five tones, one per band, swelling in turn) in every format.
std::string bandsTrack(const char* format) {
    return audioFixture(std::string("bands_48k_stereo.") + format);
}

// Every analysis of a whole track at 60 a second, as a game runs them, from counters at zero.
std::vector<std::vector<int>> riseCountersOf(const std::string& path) {
    const int silence = SoftSound::createFromSamples(44100, 1, std::vector<std::int16_t>(256));
    SoundWave::analyze(silence, 256);  // fails: magnitudes zero
    SoundWave::analyze(silence, 256);  // nothing rises: counters zero
    SoftSound::release(silence);

    const int track = SoftSound::load(path);
    int rate = 0;
    std::int64_t frames = 0;
    EXPECT_EQ(SoftSound::getFormat(track, &rate, nullptr, &frames), 0) << path;
    std::vector<std::vector<int>> counters;
    for (std::int64_t frame = 0; rate > 0 && frame * rate / 60 < frames; ++frame) {
        SoundWave::analyze(track, frame * rate / 60);
        std::vector<int>& now = counters.emplace_back(SoundWave::SPECTRUM_SIZE);
        for (int i = 0; i < SoundWave::SPECTRUM_SIZE; ++i) now[i] = SoundWave::getRiseCount(i);
    }
    SoftSound::release(track);
    return counters;
}

constexpr int kLevels = 16;

// Per band, the frames in which it fires, summed over the difficulty levels 0..15: how
// much the band drives the boss whatever the level.
std::array<int, Pattern::BAND_COUNT> firingOverLevels(
    const std::vector<std::vector<int>>& counters) {
    std::array<int, Pattern::BAND_COUNT> firing{};
    for (const std::vector<int>& frame : counters) {
        for (int band = 0; band < Pattern::BAND_COUNT; ++band) {
            std::array<bool, kLevels> fires{};
            for (int i = Pattern::bandFirst(band); i <= Pattern::bandLast(band); ++i) {
                const int level = Pattern::BAND_RISE_BASE[band] - frame[i];
                if (level >= 0 && level < kLevels) fires[level] = true;
            }
            for (bool f : fires) firing[band] += f;
        }
    }
    return firing;
}

TEST(FormatAnalysis, LosslessFormatsGiveTheSameRiseCountersFrameByFrame) {
    const auto wav = riseCountersOf(bandsTrack("wav"));
    const auto flac = riseCountersOf(bandsTrack("flac"));
    ASSERT_EQ(wav.size(), 180u) << "three seconds at 60 analyses a second";
    ASSERT_EQ(flac.size(), wav.size());
    for (std::size_t frame = 0; frame < wav.size(); ++frame)
        ASSERT_TRUE(flac[frame] == wav[frame]) << "frame " << frame;
    const auto firing = firingOverLevels(wav);
    for (int band = 0; band < Pattern::BAND_COUNT; ++band)
        EXPECT_GT(firing[band], 1000)
            << "band " << band << " fires: the comparison means something";
}

// Lossy encoders drop what is above about 17 to 20 kHz, so band 4 (19.2-24 kHz at 48 kHz)
// fires far less in them (mp3: 223 against 1442 here) and is left out; in bands 0-3 they
// fire within 15% of the lossless track (the most seen: Opus, band 3, 13% less).
TEST(FormatAnalysis, LossyFormatsFireTheBandsTheyKeepWithin15PercentOfTheLosslessTrack) {
    const auto lossless = firingOverLevels(riseCountersOf(bandsTrack("wav")));
    for (const char* format : {"ogg", "opus", "mp3"}) {
        const auto lossy = firingOverLevels(riseCountersOf(bandsTrack(format)));
        for (int band = 0; band < Pattern::BAND_COUNT - 1; ++band)
            EXPECT_NEAR(lossy[band], lossless[band], 0.15 * lossless[band])
                << format << ", band " << band;
    }
}

}  // namespace
