/*
 * Serves time from one of two sources, chosen by a flag: the steady clock counted from process
 * start, or a stored number that drive() sets and that advance() and driven sleeps move. Driven
 * sleeps return at once, so no real time passes in them.
 */
#include "platform/system/Clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
bool driven = false;
std::int32_t drivenNow = 0;
const auto origin = std::chrono::steady_clock::now();
}  // namespace

std::int32_t Clock::nowMs() {
    if (driven) return drivenNow;
    auto elapsed = std::chrono::steady_clock::now() - origin;
    // A signed 32-bit count of milliseconds covers about 24.8 days from origin.
    return static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void Clock::sleepMs(int ms) {
    if (driven) {
        if (ms > 0) drivenNow += ms;
        return;
    }
    // Even a 0 ms sleep yields the core, as the frame pacer expects.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        std::this_thread::yield();
}

void Clock::drive(std::int32_t startMs) {
    driven = true;
    drivenNow = startMs;
}

void Clock::advance(std::int32_t ms) { drivenNow += ms; }

// drivenNow keeps its value, but nowMs() no longer reads it; the next drive() sets it afresh.
void Clock::useRealTime() { driven = false; }

bool Clock::isDriven() { return driven; }

}  // namespace platform
