#include "music/SoundWave.h"

#include <algorithm>
#include <iterator>

#include "app/Error.h"
#include "music/Music.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"

namespace {
// Zero at start, written only by the analysis, never cleared.
float spectrum[SoundWave::SPECTRUM_SIZE];
float previousSpectrum[SoundWave::SPECTRUM_SIZE];
std::int32_t riseCount[SoundWave::SPECTRUM_SIZE];
std::function<std::int64_t(std::int64_t)> positionTap;
}  // namespace

bool SoundWave::update() {
    const Music& music = Music::getInstance();
    std::int64_t position = platform::Sound::position(music.getSoundHandle());
    if (positionTap) position = positionTap(position);
    analyze(music.getSoftSoundHandle(), position);
    return true;
}

void SoundWave::setPositionTap(std::function<std::int64_t(std::int64_t)> tap) {
    positionTap = std::move(tap);
}

namespace {
void checkSizes(std::size_t a, std::size_t b, std::size_t c, const char* function, int line) {
    constexpr auto size = static_cast<std::size_t>(SoundWave::SPECTRUM_SIZE);
    if (a != size || b != size || c != size)
        Error::finish("the analysis's state is not SPECTRUM_SIZE entries", function, line);
}
}  // namespace

void SoundWave::copyState(std::span<float> spectrumOut, std::span<float> previousOut,
                          std::span<std::int32_t> riseOut) {
    checkSizes(spectrumOut.size(), previousOut.size(), riseOut.size(), __func__, __LINE__);
    std::copy(std::begin(spectrum), std::end(spectrum), spectrumOut.begin());
    std::copy(std::begin(previousSpectrum), std::end(previousSpectrum), previousOut.begin());
    std::copy(std::begin(riseCount), std::end(riseCount), riseOut.begin());
}

void SoundWave::setState(std::span<const float> spectrumIn, std::span<const float> previousIn,
                         std::span<const std::int32_t> riseIn) {
    checkSizes(spectrumIn.size(), previousIn.size(), riseIn.size(), __func__, __LINE__);
    std::copy(spectrumIn.begin(), spectrumIn.end(), spectrum);
    std::copy(previousIn.begin(), previousIn.end(), previousSpectrum);
    std::copy(riseIn.begin(), riseIn.end(), riseCount);
}

void SoundWave::draw() {}

int SoundWave::getRiseCount(int i) { return riseCount[i]; }

float SoundWave::getSpectrum(int i) { return spectrum[i]; }

void SoundWave::analyze(int softSoundHandle, std::int64_t position) {
    // A position that failed is treated like a track that failed: the magnitudes stay,
    // rather than a zeroed spectrum making every entry "rise" at the next good analysis.
    if (position >= 0)
        platform::SoftSound::spectrum(softSoundHandle, -1, position, SPECTRUM_SIZE, spectrum,
                                      SPECTRUM_SIZE);
    // A mask instead of a branch: the pass vectorises and costs the same for any music.
    for (int i = 0; i < SPECTRUM_SIZE; ++i) {
        const int rose = -int(spectrum[i] > previousSpectrum[i]);
        riseCount[i] = (riseCount[i] + 1) & rose;
        previousSpectrum[i] = spectrum[i];
    }
}
