#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/video/movie/MovieDecoder.h"

namespace platform {

// A movie behind an image handle. The time since play (Clock::nowMs) decides the
// frame due; a worker thread decodes a few frames ahead, so drawing costs the
// caller only the frame's conversion to RGB where it is drawn. With a driven clock the caller
// waits for the exact frame due, so the picture depends on the driven time alone;
// in real time it waits only for the first picture, then shows the newest decoded
// frame that is due.
// Internal to src/platform.
class MovieStream {
public:
    explicit MovieStream(std::unique_ptr<MovieDecoder> decoder);
    ~MovieStream();  // stops and joins the worker
    MovieStream(const MovieStream&) = delete;
    MovieStream& operator=(const MovieStream&) = delete;

    int width() const { return decoder_->width(); }
    int height() const { return decoder_->height(); }

    // Plays from the start; a movie already playing keeps running as it is.
    // A looping movie starts again after its last frame; otherwise the last frame stays.
    void play(bool loop);
    // The frame due now, kept until a later one is asked for (never null).
    const MovieFrame& current();

private:
    using Frame = std::unique_ptr<MovieFrame>;

    std::int64_t dueSequence();
    void work();
    // The following need mutex_ held.
    std::int64_t keyframeFor(std::int64_t sequence) const;
    bool mustSeekFor(std::int64_t due) const;
    void seek(std::int64_t due);
    Frame takeNewestUpTo(std::int64_t due);
    Frame spareFrame();

    std::unique_ptr<MovieDecoder> decoder_;

    // Main thread only.
    bool started_ = false;
    bool playing_ = false;
    bool looping_ = false;
    std::int32_t startMs_ = 0;
    std::int64_t held_ = 0;  // the frame shown while not playing
    Frame shown_;

    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::int64_t wanted_ = 0;   // frames before this are decoded but not kept
    std::int64_t next_ = 0;     // the worker's next frame
    std::int64_t seekTo_ = -1;  // >= 0: the worker restarts from this frame's keyframe
    std::int64_t inFlight_ = -1;
    bool inFlightKept_ = false;
    std::deque<Frame> ready_;  // decoded, in order, all >= wanted_
    std::vector<Frame> spare_;

    std::thread worker_;
};

}  // namespace platform
