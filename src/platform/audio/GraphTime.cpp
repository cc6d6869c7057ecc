#include "platform/audio/GraphTime.h"

#include <algorithm>

#include "platform/audio/FrameCount.h"

namespace platform {

std::optional<std::int64_t> GraphTime::heardFrame(std::int64_t written, int rate,
                                                  std::int64_t now) const {
    if (at <= 0 || tickNum <= 0 || tickDenom <= 0 || cycle <= 0) return std::nullopt;
    // What the graph took is what the stream was handed less what it still holds; of that, the
    // report's cycle and the device's delay are still to be heard at the report's moment.
    const std::int64_t cycleFrames = cycle * tickNum * rate / tickDenom;
    const std::int64_t delayFrames = delay * tickNum * rate / tickDenom;
    const std::int64_t elapsedFrames =
        std::min(framesIn(std::chrono::nanoseconds(now - at), rate), cycleFrames);
    return written - queued - buffered - delayFrames - cycleFrames + elapsedFrames;
}

}  // namespace platform
