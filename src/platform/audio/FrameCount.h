#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// Whole frames at `rate` in a span of time (none in a negative one), without overflowing over
// long runs.
inline std::int64_t framesIn(std::chrono::nanoseconds span, int rate) {
    const std::int64_t ns = span.count();
    if (ns <= 0) return 0;
    constexpr std::int64_t kPerSecond = 1'000'000'000;
    return ns / kPerSecond * rate + ns % kPerSecond * rate / kPerSecond;
}

}  // namespace platform
