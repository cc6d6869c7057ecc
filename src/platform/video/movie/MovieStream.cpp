/*
 * Plays a movie against the clock. current() turns the time since play() into a sequence number
 * that keeps counting across loops, takes the matching frame from ready_ and returns it, while the
 * worker thread refills ready_ up to four frames ahead. The queue, the seek request and the
 * worker's position are guarded by mutex_, and changed_ wakes either side. Picture buffers
 * circulate from spare_ through ready_ to shown_ and back.
 */
#include "platform/video/movie/MovieStream.h"

#include "platform/system/Clock.h"

namespace platform {

namespace {
// Decoded frames kept ahead: covers a slow keyframe without holding much memory.
constexpr std::size_t kFramesAhead = 4;
}  // namespace

// worker_ is declared last, so the thread starts with the other members already built.
MovieStream::MovieStream(std::unique_ptr<MovieDecoder> decoder)
    : decoder_(std::move(decoder)), worker_([this] { work(); }) {}

MovieStream::~MovieStream() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void MovieStream::play(bool loop) {
    if (playing_) return;
    started_ = true;
    playing_ = true;
    looping_ = loop;
    startMs_ = Clock::nowMs();
}

std::int64_t MovieStream::dueSequence() {
    if (!playing_) return held_;
    const std::int64_t due =
        decoder_->framesIn(static_cast<std::int64_t>(Clock::nowMs()) - startMs_);
    // In a movie of 10 frames, due 23 is frame 3 of the third pass when looping; otherwise
    // playback ends holding 9.
    if (looping_ || due < decoder_->frameCount()) return due;
    playing_ = false;
    held_ = decoder_->frameCount() - 1;
    return held_;
}

const MovieFrame& MovieStream::current() {
    const std::int64_t due = dueSequence();
    if (shown_ && shown_->sequence == due) return *shown_;
    Frame frame;
    {
        std::unique_lock lock(mutex_);
        wanted_ = due;
        frame = takeNewestUpTo(due);
        // The very first picture is waited for too: there is nothing to show before it.
        const bool exact = Clock::isDriven() || !shown_;
        while (!(frame && (frame->sequence == due || !exact))) {
            if (frame) spare_.push_back(std::move(frame));
            if (mustSeekFor(due)) seek(due);
            changed_.notify_all();
            if (!exact) break;  // the worker is behind: keep the picture we have
            changed_.wait(lock, [&] { return !ready_.empty(); });
            frame = takeNewestUpTo(due);
        }
        changed_.notify_all();
    }
    if (!frame) return *shown_;
    // frame now holds the previous picture. The worker may overwrite that buffer, so a reference
    // from an earlier call must not be kept.
    std::swap(frame, shown_);
    if (frame) {
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(frame));
    }
    return *shown_;
}

void MovieStream::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock,
                      [&] { return stopping_ || seekTo_ >= 0 || ready_.size() < kFramesAhead; });
        if (stopping_) return;
        if (seekTo_ >= 0) {
            next_ = keyframeFor(seekTo_);
            seekTo_ = -1;
        }
        inFlight_ = next_++;
        inFlightKept_ = inFlight_ >= wanted_;
        Frame frame = inFlightKept_ ? spareFrame() : nullptr;
        // Frame 0 is a keyframe, so running from the last frame into the next loop needs no seek.
        const int index = static_cast<int>(inFlight_ % decoder_->frameCount());
        // Unlocked while decoding so that current() can take frames meanwhile; wanted_ and seekTo_
        // may change, hence the second test below.
        lock.unlock();
        decoder_->decode(index, frame.get());
        lock.lock();
        // A seek asked for meanwhile makes this frame useless.
        if (frame && seekTo_ < 0 && inFlight_ >= wanted_) {
            frame->sequence = inFlight_;
            ready_.push_back(std::move(frame));
            changed_.notify_all();
        } else if (frame) {
            spare_.push_back(std::move(frame));
        }
        inFlight_ = -1;
    }
}

std::int64_t MovieStream::keyframeFor(std::int64_t sequence) const {
    // With 10 frames and keyframes at 0 and 6, sequence 28 gives 20 + 6 = 26.
    const std::int64_t count = decoder_->frameCount();
    const std::int64_t loopStart = sequence - sequence % count;
    return loopStart + decoder_->keyframeAtOrBefore(static_cast<int>(sequence % count));
}

// Whether the worker, left alone, would never bring `due` (it is past it) or would
// reach it only by decoding frames that a later keyframe makes needless.
bool MovieStream::mustSeekFor(std::int64_t due) const {
    const std::int64_t from = seekTo_ >= 0 ? keyframeFor(seekTo_) : next_;
    // next_ is already one past the frame in flight, so without this test a frame about to arrive
    // would be sought again.
    const bool comingNow = seekTo_ < 0 && inFlight_ == due && inFlightKept_;
    if (from > due && !comingNow) return true;
    return keyframeFor(due) > from;
}

void MovieStream::seek(std::int64_t due) {
    for (Frame& frame : ready_) spare_.push_back(std::move(frame));
    ready_.clear();
    seekTo_ = due;
}

MovieStream::Frame MovieStream::takeNewestUpTo(std::int64_t due) {
    Frame newest;
    // Frames passed over go back to spare_; the result is null when none is due yet.
    while (!ready_.empty() && ready_.front()->sequence <= due) {
        if (newest) spare_.push_back(std::move(newest));
        newest = std::move(ready_.front());
        ready_.pop_front();
    }
    return newest;
}

MovieStream::Frame MovieStream::spareFrame() {
    if (spare_.empty()) return std::make_unique<MovieFrame>(decoder_->makeFrame());
    Frame frame = std::move(spare_.back());
    spare_.pop_back();
    return frame;
}

}  // namespace platform
