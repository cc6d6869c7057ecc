#include "platform/audio/OutputClock.h"

#include <algorithm>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/FrameCount.h"

namespace platform {

namespace {

constexpr int kScratchFrames = 4096;

}  // namespace

OutputClock::OutputClock(AudioMixer& mixer, int rate, TimePoint now)
    : mixer_(mixer), rate_(rate), lastHeardAt_(now), scratch_(kScratchFrames * 2) {}

void OutputClock::follow(TimePoint now) {
    if (!following_) heard(now, std::nullopt);
    following_ = true;
    streamStart_ = mixer_.renderedFrames();
}

void OutputClock::lose(TimePoint now) {
    if (following_) {
        lastHeard_ = byClock(now);
        lastHeardAt_ = now;
    }
    following_ = false;
}

std::int64_t OutputClock::byClock(TimePoint now) const {
    return lastHeard_ + framesIn(now - lastHeardAt_, rate_);
}

std::int64_t OutputClock::heard(TimePoint now, std::optional<std::int64_t> streamFrame) {
    if (following_) {
        // Until the stream's first frame reaches the ear, the clock of the hold runs on, should
        // the stream go before it does.
        if (streamFrame && streamStart_ + *streamFrame >= lastHeard_) {
            lastHeard_ = streamStart_ + *streamFrame;
            lastHeardAt_ = now;
        }
    } else {
        // No stream: the frames the clock says were heard are rendered into the void.
        const std::int64_t heard = byClock(now);
        for (std::int64_t behind = heard - mixer_.renderedFrames(); behind > 0;
             behind = heard - mixer_.renderedFrames()) {
            const int frames = static_cast<int>(std::min<std::int64_t>(behind, kScratchFrames));
            mixer_.render(scratch_.data(), frames, now);
        }
        lastHeard_ = heard;
        lastHeardAt_ = now;
    }
    mixer_.deviceHeard(lastHeard_);
    return lastHeard_;
}

}  // namespace platform
