#include "platform/audio/PulseOutput.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/audio/AudioMixer.h"

namespace platform {

namespace {

constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(float);
// About 46 ms in the server's buffer, asked for in blocks of about 12: little latency, and
// the heard position is exact whatever the buffer, so the margin costs nothing in sync.
constexpr int kTargetFrames = 2048;
constexpr int kRequestFrames = 512;
constexpr pa_usec_t kRetryUsec = 250'000;  // a server that comes back is heard within this
constexpr auto kConnectTimeout = std::chrono::seconds(2);
constexpr int kScratchFrames = 4096;
// The server is asked where it is every 5 to 15 ms, at moments unrelated to its cycle.
constexpr pa_usec_t kAskTimingUsec = 5'000;
constexpr int kAskTimingSpreadUsec = 10'000;

// No callback of a stream being dropped may reach the output any more.
void unhook(pa_stream* stream) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    pa_stream_set_started_callback(stream, nullptr, nullptr);
}

timeval after(pa_usec_t usec) {
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, usec);
    return when;
}

bool ended(pa_context_state_t state) {
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

bool ended(pa_stream_state_t state) {
    return state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
}

}  // namespace

std::unique_ptr<PulseOutput> PulseOutput::open(AudioMixer& mixer, int rate) {
    std::unique_ptr<PulseOutput> output(new PulseOutput(mixer, rate));
    output->loop_ = pa_threaded_mainloop_new();
    if (!output->loop_ || pa_threaded_mainloop_start(output->loop_) < 0) return nullptr;
    output->lock();
    bool up = output->connect();
    const auto deadline = SteadyClock::now() + kConnectTimeout;
    // The first answer decides: a server that is not there now is left to SDL's drivers.
    while (up && !output->connected() && SteadyClock::now() < deadline) {
        if (!output->context_ || ended(pa_context_get_state(output->context_)) ||
            (output->stream_ && ended(pa_stream_get_state(output->stream_)))) {
            up = false;
            break;
        }
        pa_threaded_mainloop_wait(output->loop_);  // the state callbacks and the retry wake it
    }
    up = up && output->connected();
    output->unlock();
    if (!up) return nullptr;
    return output;
}

PulseOutput::PulseOutput(AudioMixer& mixer, int rate)
    : mixer_(mixer),
      rate_(rate),
      clock_(mixer, rate, SteadyClock::now()),
      scratch_(kScratchFrames * kChannels),
      floor_(rate) {}

PulseOutput::~PulseOutput() {
    if (!loop_) return;
    lock();
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    if (retry_) api->time_free(retry_);
    retry_ = nullptr;
    if (askTiming_) api->time_free(askTiming_);
    askTiming_ = nullptr;
    if (stream_) {
        unhook(stream_);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    unlock();
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseOutput::lock() { pa_threaded_mainloop_lock(loop_); }
void PulseOutput::unlock() { pa_threaded_mainloop_unlock(loop_); }
int PulseOutput::requestFrames() const { return kRequestFrames; }

bool PulseOutput::connect() {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    context_ = pa_context_new(api, "Kestrava");
    if (!context_) return false;
    countsByCycle_ = false;
    pa_context_set_state_callback(context_, &PulseOutput::onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        lose();
        return false;
    }
    return true;
}

void PulseOutput::openStream() {
    pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate_), kChannels};
    stream_ = pa_stream_new(context_, "Music", &format, nullptr);
    if (!stream_) {
        lose();
        return;
    }
    // The new stream starts at the position the game is at.
    clock_.follow(SteadyClock::now());
    floor_.clear();
    pa_stream_set_state_callback(stream_, &PulseOutput::onStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseOutput::onWrite, this);
    pa_stream_set_latency_update_callback(stream_, &PulseOutput::onTiming, this);
    pa_stream_set_underflow_callback(stream_, &PulseOutput::onStall, this);
    pa_stream_set_started_callback(stream_, &PulseOutput::onStall, this);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = kTargetFrames * kFrameBytes;
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = kRequestFrames * kFrameBytes;
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0) lose();
}

void PulseOutput::lose() {
    clock_.lose(SteadyClock::now());
    ready_ = false;
    // The stream and context are dropped by the retry, outside their own callbacks.
    if (stream_) unhook(stream_);
    if (context_) pa_context_set_state_callback(context_, nullptr, nullptr);
    retrySoon();
    pa_threaded_mainloop_signal(loop_, 0);
}

void PulseOutput::retrySoon() {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    const timeval when = after(kRetryUsec);
    if (retry_)
        api->time_restart(retry_, &when);
    else
        retry_ = api->time_new(api, &when, &PulseOutput::onRetry, this);
}

void PulseOutput::askTimingSoon() {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    const auto spread = std::uniform_int_distribution<int>(0, kAskTimingSpreadUsec)(askSpacing_);
    const timeval when = after(kAskTimingUsec + static_cast<pa_usec_t>(spread));
    if (askTiming_)
        api->time_restart(askTiming_, &when);
    else
        askTiming_ = api->time_new(api, &when, &PulseOutput::onAskTiming, this);
}

std::int64_t PulseOutput::heardFrame() {
    const auto now = SteadyClock::now();
    return clock_.heard(now, connected() ? streamHeard(now) : std::nullopt);
}

std::optional<std::int64_t> PulseOutput::streamHeard(SteadyClock::time_point now) {
    // The server's own count of the frames the device took, less what is still on its way to
    // the ear: on the device's clock, so it never drifts from the sound. Where it counts once
    // a cycle, the floor of its reports.
    if (countsByCycle_)
        if (const auto floor = floor_.heardAt(now)) return floor;
    pa_usec_t played = 0;
    if (pa_stream_get_time(stream_, &played) != 0) return std::nullopt;
    return static_cast<std::int64_t>(played * static_cast<pa_usec_t>(rate_) / PA_USEC_PER_SEC);
}

void PulseOutput::write(std::size_t bytes) {
    // The server may lend less than it asks for at once: fill until it has all it asked.
    while (bytes >= kFrameBytes) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) {
            data = scratch_.data();
            size = std::min(bytes, scratch_.size() * sizeof(float));
        }
        const int frames = static_cast<int>(std::min(size, bytes) / kFrameBytes);
        if (frames == 0) {
            if (data != scratch_.data()) pa_stream_cancel_write(stream_);
            break;
        }
        mixer_.render(static_cast<float*>(data), frames, SteadyClock::now());
        const std::size_t written = static_cast<std::size_t>(frames) * kFrameBytes;
        if (pa_stream_write(stream_, data, written, nullptr, 0, PA_SEEK_RELATIVE) < 0) break;
        bytes -= written;
    }
    // Fresh timing with every block, so the clock between two of them never runs far.
    if (pa_operation* update = pa_stream_update_timing_info(stream_, nullptr, nullptr))
        pa_operation_unref(update);
    heardFrame();  // keeps the last known position fresh, should the server go
}

void PulseOutput::onContextState(pa_context* context, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        if (pa_operation* asked = pa_context_get_server_info(context, &PulseOutput::onServer, self))
            pa_operation_unref(asked);
        output->openStream();
    } else if (ended(state))
        output->lose();
    pa_threaded_mainloop_signal(output->loop_, 0);
}

void PulseOutput::onStreamState(pa_stream* stream, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        output->ready_ = true;
        output->askTimingSoon();
    } else if (ended(state)) {
        output->lose();
    }
    pa_threaded_mainloop_signal(output->loop_, 0);
}

void PulseOutput::onWrite(pa_stream*, std::size_t bytes, void* self) {
    static_cast<PulseOutput*>(self)->write(bytes);
}

void PulseOutput::onServer(pa_context*, const pa_server_info* server, void* self) {
    // "PulseAudio (on PipeWire 0.3.65)"
    static_cast<PulseOutput*>(self)->countsByCycle_ =
        server && server->server_name && std::strstr(server->server_name, "PipeWire");
}

void PulseOutput::onTiming(pa_stream* stream, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    // Not playing: nothing is heard moving, so there is no line to draw through it.
    if (!timing || timing->read_index_corrupt || !timing->playing) return;
    // The moment the server counted at, on the steady clock (the report is on the wall clock).
    const auto wall = std::chrono::system_clock::now();
    const auto steady = SteadyClock::now();
    const auto counted =
        std::chrono::system_clock::time_point(std::chrono::seconds(timing->timestamp.tv_sec) +
                                              std::chrono::microseconds(timing->timestamp.tv_usec));
    const auto at = steady - std::chrono::duration_cast<SteadyClock::duration>(wall - counted);
    const double frame = static_cast<double>(timing->read_index) / kFrameBytes -
                         static_cast<double>(timing->sink_usec) * output->rate_ / PA_USEC_PER_SEC;
    output->floor_.report(at, frame);
}

void PulseOutput::onStall(pa_stream*, void* self) {
    static_cast<PulseOutput*>(self)->floor_.clear();
}

void PulseOutput::onAskTiming(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (!output->connected()) return;  // asked again once a stream is up
    // Other servers' reports are right at any moment: the write's own asking is enough.
    if (output->countsByCycle_)
        if (pa_operation* update = pa_stream_update_timing_info(output->stream_, nullptr, nullptr))
            pa_operation_unref(update);
    output->askTimingSoon();
}

void PulseOutput::onRetry(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (output->connected()) return;
    if (output->stream_) {
        pa_stream_disconnect(output->stream_);
        pa_stream_unref(output->stream_);
        output->stream_ = nullptr;
    }
    if (output->context_) {
        pa_context_disconnect(output->context_);
        pa_context_unref(output->context_);
        output->context_ = nullptr;
    }
    output->heardFrame();  // the void takes what the clock says
    output->connect();     // on failure it asks again soon
}

}  // namespace platform
