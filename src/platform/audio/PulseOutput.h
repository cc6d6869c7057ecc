#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/ServerOutput.h"

struct pa_context;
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

    // Guards the mixer against the server's thread. Not from that thread itself.
    void lock() override;
    void unlock() override;
    // Under lock(): the stream's frame being heard now, and tells the mixer.
    std::int64_t heardFrame() override;
    bool connected() const { return stream_ != nullptr && ready_; }
    int requestFrames() const override;  // the block the server asks for at a time

    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

private:
    using SteadyClock = std::chrono::steady_clock;
    PulseOutput(AudioMixer& mixer, int rate);
    bool connect();  // a new context; under the lock
    void openStream();
    void lose();  // the server went away: drop it, play on by the clock, try again soon
    void retrySoon();
    std::int64_t clockHeard(SteadyClock::time_point now) const;
    void write(std::size_t bytes);

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when,
                        void* self);

    AudioMixer& mixer_;
    int rate_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* retry_ = nullptr;
    bool ready_ = false;
    bool opening_ = false;          // a new stream on its way up
    std::int64_t streamStart_ = 0;  // the mixer's frame that opened the present stream
    // The last frame known heard and when: while no stream plays, hearing follows the clock.
    std::int64_t lastHeard_ = 0;
    SteadyClock::time_point lastHeardAt_{};
    std::vector<float> scratch_;
};

}  // namespace platform
