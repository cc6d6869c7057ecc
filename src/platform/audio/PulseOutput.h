#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/audio/HeardFloor.h"
#include "platform/audio/OutputClock.h"
#include "platform/audio/ServerOutput.h"

struct pa_context;
struct pa_server_info;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;
struct pa_mainloop_api;

namespace platform {

class AudioMixer;

// The mixer's stream played through a PulseAudio server (or PipeWire's PulseAudio layer),
// which tells what SDL cannot: the sample the listener hears now, on the device's own clock,
// its latency included. When the server goes away the stream plays on into the void at the
// clock's pace, and is taken up again when a server comes back.
class PulseOutput : public ServerOutput {
public:
    // Null when no server answers. The mixer is filled from the server's thread, under lock().
    static std::unique_ptr<PulseOutput> open(AudioMixer& mixer, int rate);
    ~PulseOutput() override;

    void lock() override;
    void unlock() override;
    std::int64_t heardFrame() override;
    bool connected() const { return stream_ != nullptr && ready_; }
    int requestFrames() const override;

private:
    using SteadyClock = std::chrono::steady_clock;
    PulseOutput(AudioMixer& mixer, int rate);
    bool connect();  // a new context; under the lock
    void openStream();
    void lose();  // the server went away: drop it, play on by the clock, try again soon
    void retrySoon();
    void askTimingSoon();
    std::optional<std::int64_t> streamHeard(SteadyClock::time_point now);  // from its start
    void write(std::size_t bytes);

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onServer(pa_context* context, const pa_server_info* server, void* self);
    static void onTiming(pa_stream* stream, void* self);
    static void onStall(pa_stream* stream, void* self);
    static void onAskTiming(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when,
                            void* self);
    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when,
                        void* self);

    AudioMixer& mixer_;
    int rate_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* retry_ = nullptr;
    pa_time_event* askTiming_ = nullptr;
    bool ready_ = false;
    OutputClock clock_;
    std::vector<float> scratch_;
    // PipeWire's layer counts the frames taken once a cycle, its cycle in flight left out of
    // the latency it reports: the heard frame is then the floor of its reports.
    bool countsByCycle_ = false;
    HeardFloor floor_;
    std::minstd_rand askSpacing_;  // the moments asked fall all over the server's cycle
};

}  // namespace platform
