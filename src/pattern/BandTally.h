#pragma once

#include <cstdint>

#include "pattern/Pattern.h"

// How many boss bullets each band's bursts have made since the process started: the
// simulator reads it for its figures, the game itself never does.
class BandTally {
public:
    static constexpr int BANDS = Pattern::BAND_COUNT;
    // Bullets no band caused: the emitters placed at the start of a group.
    static constexpr int UNBANDED = BANDS;
    static constexpr int SOURCES = BANDS + 1;

    static void add(int source) { ++created[source]; }
    static std::int64_t get(int source) { return created[source]; }

private:
    static inline std::int64_t created[SOURCES] = {};
};
