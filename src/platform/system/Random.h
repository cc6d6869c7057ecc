#pragma once

#include <cstdint>
#include <functional>

namespace platform {

class Random {
public:
    static int next(int n);  // uniform over 0..n inclusive
    static void seed(std::uint32_t seed);
    // Tests may replace the source; an empty function restores the generator.
    static void setSource(std::function<int(int)> source);
};

}  // namespace platform
