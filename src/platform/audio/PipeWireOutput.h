#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/audio/OutputClock.h"
#include "platform/audio/ServerOutput.h"

struct pw_context;
struct pw_core;
struct pw_stream;
struct pw_thread_loop;
struct spa_io_position;
struct spa_source;

namespace platform {

class AudioMixer;

// The mixer's stream played through PipeWire itself, where it runs without its PulseAudio
// layer: the stream's own time tells the sample leaving the device now, on the device's
// clock. Until the server links the stream to a sink (there may be none), and while the
// server is gone, the sound plays on into the void at the clock's pace; a new stream is
// asked for every 250 ms and takes up the sound where the listener would be.
class PipeWireOutput : public ServerOutput {
public:
    // Null when no PipeWire server answers. The mixer is filled from its thread, under lock().
    static std::unique_ptr<PipeWireOutput> open(AudioMixer& mixer, int rate);
    ~PipeWireOutput() override;

    void lock() override;
    void unlock() override;
    std::int64_t heardFrame() override;
    bool streaming() const { return stream_ != nullptr && streaming_; }
    int requestFrames() const override;

private:
    using SteadyClock = std::chrono::steady_clock;
    struct Listeners;  // PipeWire's hooks and the callbacks they call
    PipeWireOutput(AudioMixer& mixer, int rate);
    bool connect();  // a new core; under the lock
    void openStream();
    void dropStream();
    void dropCore();
    void lose();  // the stream or server went: play on by the clock, try again soon
    void fill();  // on PipeWire's real-time thread, once a graph cycle
    std::optional<std::int64_t> streamHeard(SteadyClock::time_point now);

    AudioMixer& mixer_;
    int rate_;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_source* retry_ = nullptr;
    std::unique_ptr<Listeners> listeners_;
    int syncSeq_ = -1;
    bool answered_ = false;  // the server answered the first sync
    bool sinkSeen_ = false;  // and had a sink then
    bool coreLost_ = false;
    bool streaming_ = false;
    // The mixer, the clock and what was handed in: the real-time thread fills the stream
    // under this alone, the rest under the loop's lock too.
    std::mutex mixerLock_;
    std::int64_t written_ = 0;  // frames handed to the present stream
    // The graph's clock, read by the real-time thread only: the cycle it is in and how far
    // the device is behind it, in graph ticks.
    spa_io_position* position_ = nullptr;
    std::int64_t cycleTicks_ = 0;
    std::int64_t deviceTicks_ = 0;
    OutputClock clock_;
};

}  // namespace platform
