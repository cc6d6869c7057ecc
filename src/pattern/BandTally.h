#pragma once

#include <cstdint>

#include "pattern/Pattern.h"

// How many boss bullets each band's bursts have made since the process started: the
// simulator reads it for its figures, the game itself never does.
class BandTally {
public:
    static constexpr int BANDS = Pattern::BAND_COUNT;
    // Bullets no band caused: the emitters placed at the start of a group, and the pieces of
    // a bullet whose colour names no band (one added by a tool or a test).
    static constexpr int UNBANDED = BANDS;
    static constexpr int SOURCES = BANDS + 1;

    static void add(int source) { ++created[isBand(source) ? source : UNBANDED]; }
    // 0 for a source that is not counted.
    static std::int64_t get(int source) {
        return source >= 0 && source < SOURCES ? created[source] : 0;
    }

private:
    static constexpr bool isBand(int source) { return source >= 0 && source < BANDS; }

    static inline std::int64_t created[SOURCES] = {};
};
