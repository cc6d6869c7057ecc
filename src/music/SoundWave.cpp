#include "music/SoundWave.h"

#include "music/Music.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"

namespace {
// Zero at start, written only by the analysis, never cleared.
float spectrum[SoundWave::SPECTRUM_SIZE];
float previousSpectrum[SoundWave::SPECTRUM_SIZE];
int riseCount[SoundWave::SPECTRUM_SIZE];
}  // namespace

bool SoundWave::update() {
    const Music& music = Music::getInstance();
    analyze(music.getSoftSoundHandle(), platform::Sound::position(music.getSoundHandle()));
    return true;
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
