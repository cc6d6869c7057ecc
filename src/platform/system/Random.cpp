/*
 * Keeps two separate sequences: one engine for the numbers from next(), another for the seeds
 * handed to games. Drawing numbers or calling restart() therefore does not shift the game seeds to
 * come.
 */
#include "platform/system/Random.h"

#include <optional>
#include <random>

namespace platform {

namespace {
std::mt19937& generator() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}
std::function<int(int)>& override() {
    static std::function<int(int)> source;
    return source;
}
// Set by seed(): the next game seed, and where the ones after it come from.
std::optional<std::uint32_t> nextGameSeed;
std::mt19937 gameSeeds;
}  // namespace

int Random::next(int n) {
    if (n <= 0) return 0;
    // The replacement's result is passed on unchecked, so it must itself stay within 0..n.
    if (override()) return override()(n);
    return std::uniform_int_distribution<int>(0, n)(generator());
}

void Random::seed(std::uint32_t seed) {
    generator().seed(seed);
    nextGameSeed = seed;
    gameSeeds.seed(seed);
}

std::uint32_t Random::gameSeed() {
    if (!nextGameSeed) return std::random_device{}();
    // Hands out the stored seed and draws its successor: after seed(7) the first call returns 7,
    // the second the first output of an engine seeded with 7.
    const std::uint32_t seed = *nextGameSeed;
    nextGameSeed = static_cast<std::uint32_t>(gameSeeds());
    return seed;
}

void Random::restart(std::uint32_t seed) { generator().seed(seed); }

void Random::setSource(std::function<int(int)> source) { override() = std::move(source); }

}  // namespace platform
