#include "music/SoundWave.h"

#include <algorithm>
#include <iterator>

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

void SoundWave::copyState(float* spectrumOut, float* previousOut, std::int32_t* riseOut) {
    std::copy(std::begin(spectrum), std::end(spectrum), spectrumOut);
    std::copy(std::begin(previousSpectrum), std::end(previousSpectrum), previousOut);
    std::copy(std::begin(riseCount), std::end(riseCount), riseOut);
}

void SoundWave::setState(const float* spectrumIn, const float* previousIn,
                         const std::int32_t* riseIn) {
    std::copy(spectrumIn, spectrumIn + SPECTRUM_SIZE, spectrum);
    std::copy(previousIn, previousIn + SPECTRUM_SIZE, previousSpectrum);
    std::copy(riseIn, riseIn + SPECTRUM_SIZE, riseCount);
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
