#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// A PipeWire playback stream's report of its time, in plain numbers: the graph's cycle that
// made it, what the stream still holds and how far the device is behind the graph.
struct GraphTime {
    std::int64_t at = 0;       // monotonic ns of the cycle that made the report; 0: none yet
    std::int64_t tickNum = 0;  // a graph tick lasts tickNum / tickDenom s
    std::int64_t tickDenom = 0;
    std::int64_t cycle = 0;     // graph ticks in one cycle; 0: not known yet
    std::int64_t delay = 0;     // graph ticks from the graph's edge to the device's output
    std::int64_t queued = 0;    // stream frames handed in that the graph has not taken
    std::int64_t buffered = 0;  // stream frames held in the stream's resampler

    // The stream frame (of `written` handed in, at `rate`) leaving the device at `now`
    // (monotonic ns). The frames the graph took in the cycle that made the report are the
    // ones it plays until the next cycle, so the sound of the report's moment is one cycle
    // back, and runs on with the clock for at most one cycle: a server that stops reporting
    // holds the position instead of running ahead of the sound. Negative before the first
    // frame reaches the device; none without a report.
    std::optional<std::int64_t> heardFrame(std::int64_t written, int rate, std::int64_t now) const;
};

}  // namespace platform
