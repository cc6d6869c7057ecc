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

private:
    void updateAverage();

    // End of each recent frame, oldest first: each frame is due n periods after
    // the oldest of the last n, so short overruns are made up afterwards.
    std::deque<std::int32_t> timestamps;
    float average = 0.0f;
    int frameCounter = 0;
};
