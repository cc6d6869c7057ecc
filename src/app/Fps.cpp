/*
 * Sleeps out the rest of each frame against a sliding window of frame end times, and averages that
 * same window into the rate shown on screen.
 */
#include "app/Fps.h"

#include <cstdio>

#include "platform/system/Clock.h"
#include "platform/text/Text.h"
#include "platform/video/Graphics.h"

void Fps::wait() {
    ++frameCounter;
    int waitMs = 0;
    if (!timestamps.empty()) {
        // With 2 stamps held, the frame is due 33 ms after the oldest; truncating the product, not
        // the period, keeps the rounding error under 1 ms.
        auto target = static_cast<int>(static_cast<float>(timestamps.size()) * kFramePeriodMs);
        int elapsed = platform::Clock::nowMs() - timestamps.front();
        waitMs = target - elapsed;
        if (waitMs < 0) waitMs = 0;
    }
    platform::Clock::sleepMs(waitMs);
    timestamps.push_back(platform::Clock::nowMs());
    if (timestamps.size() > kWindowFrames) timestamps.pop_front();
    if (frameCounter == kMeasureEveryFrames) {
        updateAverage();
        frameCounter = 0;
    }
}

void Fps::updateAverage() {
    if (timestamps.size() < kWindowFrames) return;
    // 120 stamps span only 119 frame periods, hence the size less one.
    float frameTime = static_cast<float>(timestamps.back() - timestamps.front()) /
                      static_cast<float>(timestamps.size() - 1);
    if (frameTime == 0.0f) return;
    // Rounds to one decimal: 59.96 gives 599.6, then 600, then 60.0.
    float tenths = 10.0f * (1000.0f / frameTime);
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
