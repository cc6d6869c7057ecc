#pragma once

#include <cstdint>
#include <deque>
#include <string>

// Paces frames to 60 per second and shows the measured rate.
class Fps {
public:
    void wait();
    void draw() const;
    float getAverage() const { return average; }
    static std::string text(float framesPerSecond);  // "60.0fps"

    static constexpr int kFramesPerSecond = 60;
    static constexpr float kFramePeriodMs = 1000.0f / kFramesPerSecond;
    static constexpr std::size_t kWindowFrames = 120;
    static constexpr int kMeasureEveryFrames = 60;
    // A frame later than this behind its slot starts the schedule afresh instead of being
    // made up by a burst of unpaced frames.
    static constexpr int kCatchUpLimitFrames = 4;

private:
    // Milliseconds until the next slot; moves the schedule on by one slot, or restarts it.
    int nextWaitMs(std::int32_t now);
    void updateAverage();

    // The schedule: frame k since the anchor is due k periods after it. Fixed slots, so a
    // late frame is made up by shorter sleeps once and then forgotten.
    bool started = false;
    std::int32_t anchorMs = 0;
    std::int64_t slotsSinceAnchor = 0;
    // End of each recent frame, oldest first: only for the rate shown.
    std::deque<std::int32_t> timestamps;
    float average = 0.0f;
    int frameCounter = 0;
};
