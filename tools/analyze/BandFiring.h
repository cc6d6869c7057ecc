#pragma once

#include <array>
#include <cstdint>

#include "music/SoundWave.h"
#include "pattern/Pattern.h"

// The five bands the boss's pattern routines test, and how often each would fire at each
// difficulty level over a track.
class BandFiring {
public:
    // The dispatcher's own bands and trigger bases, so this tool shows what the game fires.
    static constexpr int kBands = Pattern::BAND_COUNT;
    static constexpr int kBandWidth = Pattern::BAND_SIZE;
    static constexpr int kLevels = 16;
    static constexpr int trigger(int band, int level) {
        return Pattern::BAND_RISE_BASE[band] - level;
    }

    // Bit `level` of band b is set when an entry of band b has a rise counter equal to
    // that level's trigger, in the latest analysis.
    using Levels = std::array<std::uint16_t, kBands>;
    static Levels firingLevels();
    static bool fires(const Levels& levels, int band, int level) {
        return levels[band] >> level & 1;
    }

    void add(const Levels& levels);
    std::int64_t frames() const { return frames_; }
    std::int64_t count(int band, int level) const { return counts_[band][level]; }

private:
    std::int64_t frames_ = 0;
    std::array<std::array<std::int64_t, kLevels>, kBands> counts_{};
};
