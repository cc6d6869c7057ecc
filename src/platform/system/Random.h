#pragma once

#include <cstdint>
#include <functional>

namespace platform {

class Random {
public:
    static int next(int n);  // uniform over 0..n inclusive
    // Seeds the numbers, and makes the game seeds follow from `seed`: the first is `seed`
    // itself, so a run seeded once plays its first game as that seed always did.
    static void seed(std::uint32_t seed);
    // A seed for the next game: chance unless seed() was called.
    static std::uint32_t gameSeed();
    // Starts the numbers again from `seed`, leaving the game seeds to come as they were.
    static void restart(std::uint32_t seed);
    // Tests may replace the source; an empty function restores the generator.
    static void setSource(std::function<int(int)> source);
};

}  // namespace platform
