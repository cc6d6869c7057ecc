/*
 * Marks which bands would fire at which difficulty levels in the latest sound analysis, and
 * tallies those marks over the frames passed to `add`.
 */
#include "BandFiring.h"

BandFiring::Levels BandFiring::firingLevels() {
    Levels levels{};
    for (int band = 0; band < kBands; ++band) {
        for (int i = Pattern::bandFirst(band); i <= Pattern::bandLast(band); ++i) {
            // The level at which this entry's rise counter is the trigger value.
            const int level = trigger(band, 0) - SoundWave::getRiseCount(i);
            // Counters beyond the range of levels set no bit; the check also keeps the shift
            // within the 16-bit mask.
            if (level >= 0 && level < kLevels) levels[band] |= std::uint16_t(1u << level);
        }
    }
    return levels;
}

void BandFiring::add(const Levels& levels) {
    ++frames_;
    for (int band = 0; band < kBands; ++band)
        for (int level = 0; level < kLevels; ++level)
            if (fires(levels, band, level)) ++counts_[band][level];
}
