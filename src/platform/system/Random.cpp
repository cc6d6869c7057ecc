#include "platform/system/Random.h"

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
}  // namespace

int Random::next(int n) {
    if (n <= 0) return 0;
    if (override()) return override()(n);
    return std::uniform_int_distribution<int>(0, n)(generator());
}

void Random::seed(std::uint32_t seed) { generator().seed(seed); }

void Random::setSource(std::function<int(int)> source) { override() = std::move(source); }

}  // namespace platform
