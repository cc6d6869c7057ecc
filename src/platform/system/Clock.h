#pragma once

#include <cstdint>

namespace platform {

// Monotonic milliseconds and sleeping. A driven clock (for tests) only moves
// when told to, and a sleep advances it by the time slept.
class Clock {
public:
    static std::int32_t nowMs();
    static void sleepMs(int ms);

    static void drive(std::int32_t startMs);
    static void advance(std::int32_t ms);
    static void useRealTime();
    static bool isDriven();
};

}  // namespace platform
