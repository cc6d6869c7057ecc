/*
 * Sleeps each frame until its place in a 60-per-second schedule and works out the rate shown on
 * screen. The schedule runs on start times and the rate on end times, so the measurement never
 * feeds back into the pacing. wait() has to run once per frame, since both count its calls.
 */
#include "app/Fps.h"

#include <cstdio>

#include "platform/system/Clock.h"
#include "platform/text/Text.h"
#include "platform/video/Graphics.h"

void Fps::wait() {
    ++frameCounter;
    platform::Clock::sleepMs(nextWaitMs(platform::Clock::nowMs()));
    timestamps.push_back(platform::Clock::nowMs());
    if (timestamps.size() > kWindowFrames) timestamps.pop_front();
    if (frameCounter == kMeasureEveryFrames) {
        updateAverage();
        frameCounter = 0;
    }
}

int Fps::nextWaitMs(std::int32_t now) {
    if (!started) {
        // The first frame has nothing to be paced against.
        started = true;
        anchorMs = now;
        slotsSinceAnchor = 0;
        return 0;
    }
    ++slotsSinceAnchor;
    auto slotMs = [this](std::int64_t slot) {
        return anchorMs + static_cast<std::int32_t>(static_cast<double>(slot) * 1000.0 / 60.0);
    };
    // Counted from the anchor, so the truncated fractions never add up: slots 1, 2 and 3 fall 16,
    // 33 and 50 ms after it.
    const std::int32_t due = slotMs(slotsSinceAnchor);
    if (now - due > static_cast<std::int32_t>(kCatchUpLimitFrames * kFramePeriodMs)) {
        // Too far behind to make up: this frame is on time from now on.
        anchorMs = now;
        slotsSinceAnchor = 0;
        return 0;
    }
    return due > now ? due - now : 0;
}

void Fps::updateAverage() {
    if (timestamps.size() < kWindowFrames) return;
    // 120 timestamps enclose 119 frame periods, hence the size minus one.
    float frameTime = static_cast<float>(timestamps.back() - timestamps.front()) /
                      static_cast<float>(timestamps.size() - 1);
    if (frameTime == 0.0f) return;
    float tenths = 10.0f * (1000.0f / frameTime);
    // Rounds to one decimal: 599.9 tenths become 600, shown as 60.0.
    average = static_cast<float>(static_cast<int>(tenths + 0.5f) * 0.1);
}

void Fps::draw() const {
    if (average == 0.0f) return;
    platform::Text::setFontSize(16);
    platform::Text::draw(0, 0, text(average), platform::Graphics::color(255, 255, 255));
}

std::string Fps::text(float framesPerSecond) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04.1ffps", static_cast<double>(framesPerSecond));
    return buffer;
}
