#include "BandFiring.h"

BandFiring::Levels BandFiring::firingLevels() {
    Levels levels{};
    for (int band = 0; band < kBands; ++band) {
        std::uint16_t triggers = 0;  // bit t: some entry has risen exactly t times
        for (int i = band * kBandWidth; i < (band + 1) * kBandWidth; ++i) {
            int rises = SoundWave::getRiseCount(i);
            if (rises <= kMaxTrigger) triggers |= std::uint16_t(1u << rises);
        }
        for (int level = 0; level < kLevels; ++level)
            if (triggers >> (kMaxTrigger - level) & 1) levels[band] |= std::uint16_t(1u << level);
    }
    return levels;
}

void BandFiring::add(const Levels& levels) {
    ++frames_;
    for (int band = 0; band < kBands; ++band)
        for (int level = 0; level < kLevels; ++level)
            if (fires(levels, band, level)) ++counts_[band][level];
}
