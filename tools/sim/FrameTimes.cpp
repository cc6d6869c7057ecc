/*
 * Turns the recorded frame times into the longest of a range and a one-line summary. A time's
 * position in `times` gives its frame number, so summary sorts a copy for the percentiles and
 * searches the original for the worst frame.
 */
#include "FrameTimes.h"

#include <algorithm>
#include <cstdio>

#include "app/Fps.h"

namespace {
constexpr double kFrameMs = Fps::kFramePeriodMs;
constexpr double kTwoFramesMs = 2 * kFrameMs;
}  // namespace

// Clips the range to the frames recorded; if none are left, the result is 0.
double FrameTimes::worst(int first, int last) const {
    const int end = std::min(last, static_cast<int>(times.size()));
    double most = 0.0;
    for (int i = std::max(first, 1); i <= end; ++i)
        most = std::max(most, times[static_cast<std::size_t>(i - 1)]);
    return most;
}

std::string FrameTimes::summary() const {
    if (times.empty()) return "no frames";
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest time that at least p% of the frames do not exceed.
    auto percentile = [&sorted](double p) {
        // Adding 0.999999 before the cut rounds up: for 250 frames the 99th percentile is 247.5,
        // so rank 248, while an exact 5 stays 5.
        std::size_t rank =
            static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size()) + 0.999999);
        return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
    };
    const auto worstAt = std::max_element(times.begin(), times.end()) - times.begin();
    const auto over = [this](double limit) {
        return std::count_if(times.begin(), times.end(), [limit](double t) { return t > limit; });
    };
    char text[200];
    std::snprintf(
        text, sizeof text,
        "median %.2f ms, 99th percentile %.2f ms, worst %.2f ms (frame %td), over %.1f ms: %td, "
        "over %.0f ms: %td",
        percentile(50), percentile(99), sorted.back(), worstAt + 1, kFrameMs, over(kFrameMs),
        kTwoFramesMs, over(kTwoFramesMs));
    return text;
}
