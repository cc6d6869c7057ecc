#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace platform {

// The frame being heard, from a sound server's recent reports of it. Some servers count what
// the device took only once a cycle and leave the cycle in flight out of their latency
// (PipeWire's PulseAudio layer does): their reports are then a staircase, up to a whole cycle
// ahead of the sound just after each step and right just before the next. The sound is the
// lowest of them, carried on at the rate; reports that are right at any moment (PulseAudio's)
// give the same line from any of them. Asked at moments that fall all over the cycle, the
// lowest come within a small part of a cycle of the sound; the very lowest few are passed
// over, as a report the server made late (a busy machine) is low for no fault of the sound.
class HeardFloor {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit HeardFloor(int rate) : rate_(rate) {}

    // The server said `frame` was being heard at `at`.
    void report(TimePoint at, double frame);
    // The reports no longer hold: the stream began anew, stalled or played on after a stall.
    void clear() { reports_.clear(); }
    // The frame heard at `now`; none before the first report.
    std::optional<std::int64_t> heardAt(TimePoint now) const;

private:
    struct Report {
        TimePoint at;
        double lead;  // frames ahead of a line at the rate through the origin
    };
    double seconds(TimePoint at) const;

    int rate_;
    TimePoint origin_{};
    std::deque<Report> reports_;  // within the window, oldest first
};

}  // namespace platform
