#include "platform/audio/HeardFloor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Long enough for the reports to have fallen all over a cycle, short enough that a device
// clock a few hundred ppm off the system's moves the line by a fraction of a millisecond.
constexpr auto kWindow = std::chrono::seconds(1);
// Of the reports in the window, how many in each this many are passed over as the lowest.
constexpr std::size_t kPassedOverIn = 64;

}  // namespace

double HeardFloor::seconds(TimePoint at) const {
    return std::chrono::duration<double>(at - origin_).count();
}

void HeardFloor::report(TimePoint at, double frame) {
    if (reports_.empty()) origin_ = at;
    reports_.push_back({at, frame - rate_ * seconds(at)});
    while (reports_.front().at < at - kWindow) reports_.pop_front();
}

std::optional<std::int64_t> HeardFloor::heardAt(TimePoint now) const {
    if (reports_.empty()) return std::nullopt;
    std::vector<double> leads;
    leads.reserve(reports_.size());
    for (const Report& report : reports_) leads.push_back(report.lead);
    const auto low = leads.begin() + static_cast<std::ptrdiff_t>(leads.size() / kPassedOverIn);
    std::nth_element(leads.begin(), low, leads.end());
    return static_cast<std::int64_t>(std::floor(*low + rate_ * seconds(now)));
}

}  // namespace platform
