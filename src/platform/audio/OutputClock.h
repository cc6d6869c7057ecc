#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

class AudioMixer;

// The mixer's frame the listener hears, for an output whose server streams come and go.
// While a stream plays, its own count of what the device took says it; while none does, the
// sound plays on into the void at the clock's pace, so a stream taken up again starts where
// the listener would be. Never goes back. Its owner calls it under the output's lock.
class OutputClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    OutputClock(AudioMixer& mixer, int rate, TimePoint now);

    // A stream takes the mixer's frames from the next one rendered: the frames no one heard
    // while there was none go by first.
    void follow(TimePoint now);
    // The stream went: hearing follows the clock from where it was.
    void lose(TimePoint now);
    bool following() const { return following_; }

    // The frame heard now, told to the mixer too. `streamFrame`: the stream's own frame being
    // heard (counted from the first it took), when it can tell; while following and it cannot,
    // or before its first frame is heard, the position holds.
    std::int64_t heard(TimePoint now, std::optional<std::int64_t> streamFrame);

private:
    std::int64_t byClock(TimePoint now) const;

    AudioMixer& mixer_;
    int rate_;
    bool following_ = false;
    std::int64_t streamStart_ = 0;  // the mixer's frame the present stream took first
    std::int64_t lastHeard_ = 0;    // the last frame known heard, and when
    TimePoint lastHeardAt_;
    std::vector<float> scratch_;
};

}  // namespace platform
