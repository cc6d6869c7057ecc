#include "platform/audio/PipeWireOutput.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/GraphTime.h"

namespace platform {

namespace {

constexpr int kChannels = 2;
constexpr std::uint32_t kFrameBytes = kChannels * sizeof(float);
// The graph is asked for cycles of about 12 ms; each cycle's frames are mixed as it asks for
// them, exactly as many as its resampler takes, so what the stream took is what it played.
constexpr int kRequestFrames = 512;
constexpr auto kRetry = std::chrono::milliseconds(250);  // a server that comes back is heard
constexpr auto kConnectTimeout = std::chrono::seconds(2);

std::int64_t monotonicNs(std::chrono::steady_clock::time_point at) {
    // The steady clock is CLOCK_MONOTONIC, the clock PipeWire stamps its cycles with.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

void initPipeWire() {
    static const bool done = [] {
        pw_init(nullptr, nullptr);
        return true;
    }();
    (void)done;
}

}  // namespace

// PipeWire's method macros are GNU statement expressions: each use is marked __extension__,
// which keeps -Wpedantic quiet about them in our code.
struct PipeWireOutput::Listeners {
    spa_hook core{};
    spa_hook stream{};
    spa_hook registry{};
    pw_core_events coreEvents{};
    pw_stream_events streamEvents{};
    pw_registry_events registryEvents{};

    Listeners() {
        coreEvents.version = PW_VERSION_CORE_EVENTS;
        coreEvents.done = &onCoreDone;
        coreEvents.error = &onCoreError;
        streamEvents.version = PW_VERSION_STREAM_EVENTS;
        streamEvents.state_changed = &onStreamState;
        streamEvents.process = &onProcess;
        streamEvents.io_changed = &onIoChanged;
        registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
        registryEvents.global = &onGlobal;
    }

    static void onGlobal(void* self, std::uint32_t, std::uint32_t, const char* type, std::uint32_t,
                         const spa_dict* properties) {
        const char* role = properties ? spa_dict_lookup(properties, PW_KEY_MEDIA_CLASS) : nullptr;
        if (type && std::string_view(type) == PW_TYPE_INTERFACE_Node && role &&
            std::string_view(role) == "Audio/Sink")
            static_cast<PipeWireOutput*>(self)->sinkSeen_ = true;
    }

    static void onCoreDone(void* self, std::uint32_t id, int seq) {
        auto* output = static_cast<PipeWireOutput*>(self);
        if (id == PW_ID_CORE && seq == output->syncSeq_) output->answered_ = true;
        pw_thread_loop_signal(output->loop_, false);
    }

    static void onCoreError(void* self, std::uint32_t id, int, int res, const char*) {
        auto* output = static_cast<PipeWireOutput*>(self);
        // The server itself gone (its socket closed), not one of our objects refused.
        if (id == PW_ID_CORE && res == -EPIPE) {
            output->coreLost_ = true;
            output->lose();
        }
        pw_thread_loop_signal(output->loop_, false);
    }

    static void onStreamState(void* self, pw_stream_state, pw_stream_state state, const char*) {
        auto* output = static_cast<PipeWireOutput*>(self);
        if (state == PW_STREAM_STATE_STREAMING) {
            output->streaming_ = true;
        } else if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED ||
                   output->streaming_) {
            // Unlinked from its sink once it played (the sink gone), or refused: a new stream
            // starts afresh where the listener is, linked wherever the server puts it.
            output->lose();
        }
        pw_thread_loop_signal(output->loop_, false);
    }

    static void onProcess(void* self) { static_cast<PipeWireOutput*>(self)->fill(); }

    static void onIoChanged(void* self, std::uint32_t id, void* area, std::uint32_t size) {
        if (id != SPA_IO_Position) return;
        auto* output = static_cast<PipeWireOutput*>(self);
        spa_io_position* position =
            area && size >= sizeof(spa_io_position) ? static_cast<spa_io_position*>(area) : nullptr;
        // Handed over on the real-time thread, between two cycles, as the stream does its own.
        pw_loop* data = pw_data_loop_get_loop(pw_context_get_data_loop(output->context_));
        __extension__ pw_loop_invoke(data, &onPosition, 0, &position, sizeof position, true,
                                     output);
    }

    static int onPosition(spa_loop*, bool, std::uint32_t, const void* data, std::size_t,
                          void* self) {
        static_cast<PipeWireOutput*>(self)->position_ = *static_cast<spa_io_position* const*>(data);
        return 0;
    }

    static void onRetry(void* self, std::uint64_t) {
        auto* output = static_cast<PipeWireOutput*>(self);
        if (output->streaming()) return;
        output->dropStream();
        if (output->coreLost_) output->dropCore();
        {
            const std::lock_guard guard(output->mixerLock_);
            output->heardFrame();  // the void takes what the clock says
        }
        if (output->core_ || output->connect()) output->openStream();
        if (!output->core_) output->lose();  // no server yet: ask again soon
    }
};

std::unique_ptr<PipeWireOutput> PipeWireOutput::open(AudioMixer& mixer, int rate) {
    initPipeWire();
    std::unique_ptr<PipeWireOutput> output(new PipeWireOutput(mixer, rate));
    output->loop_ = pw_thread_loop_new("kestrava-sound", nullptr);
    if (!output->loop_) return nullptr;
    pw_properties* properties = pw_properties_new(PW_KEY_APP_NAME, "Kestrava", nullptr);
    output->context_ = pw_context_new(pw_thread_loop_get_loop(output->loop_), properties, 0);
    if (!output->context_ || pw_thread_loop_start(output->loop_) < 0) return nullptr;
    pw_thread_loop_lock(output->loop_);  // the callbacks take the mixer's lock themselves
    output->retry_ = __extension__ pw_loop_add_timer(pw_thread_loop_get_loop(output->loop_),
                                                     &Listeners::onRetry, output.get());
    bool up = output->retry_ && output->connect();
    // The first answer decides: a server that does not answer now is left to SDL's drivers.
    const auto deadline = SteadyClock::now() + kConnectTimeout;
    // The objects the server has are all told before it answers the sync: a sink among them?
    pw_registry* registry =
        up ? pw_core_get_registry(output->core_, PW_VERSION_REGISTRY, 0) : nullptr;
    if (registry) {
        __extension__ pw_registry_add_listener(registry, &output->listeners_->registry,
                                               &output->listeners_->registryEvents, output.get());
        output->syncSeq_ = __extension__ pw_core_sync(output->core_, PW_ID_CORE, 0);
    }
    while (registry && !output->answered_ && !output->coreLost_ && SteadyClock::now() < deadline)
        pw_thread_loop_timed_wait(output->loop_, 1);
    if (registry) {
        spa_hook_remove(&output->listeners_->registry);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    }
    up = up && output->answered_ && !output->coreLost_;
    // A stream the server links to its sink soon plays the first sound whole. Without a sink
    // it plays on the clock until the server links it to one.
    if (up) output->openStream();
    while (up && output->sinkSeen_ && !output->streaming_ && output->stream_ &&
           SteadyClock::now() < deadline)
        pw_thread_loop_timed_wait(output->loop_, 1);
    pw_thread_loop_unlock(output->loop_);
    if (!up) return nullptr;
    return output;
}

PipeWireOutput::PipeWireOutput(AudioMixer& mixer, int rate)
    : mixer_(mixer),
      rate_(rate),
      listeners_(std::make_unique<Listeners>()),
      clock_(mixer, rate, SteadyClock::now()) {}

PipeWireOutput::~PipeWireOutput() {
    if (!loop_) return;
    pw_thread_loop_lock(loop_);
    dropStream();
    dropCore();
    if (retry_) __extension__ pw_loop_destroy_source(pw_thread_loop_get_loop(loop_), retry_);
    pw_thread_loop_unlock(loop_);
    pw_thread_loop_stop(loop_);
    if (context_) pw_context_destroy(context_);
    pw_thread_loop_destroy(loop_);
}

void PipeWireOutput::lock() {
    pw_thread_loop_lock(loop_);
    mixerLock_.lock();
}

void PipeWireOutput::unlock() {
    mixerLock_.unlock();
    pw_thread_loop_unlock(loop_);
}
int PipeWireOutput::requestFrames() const { return kRequestFrames; }

bool PipeWireOutput::connect() {
    coreLost_ = false;
    core_ = pw_context_connect(context_, nullptr, 0);
    if (!core_) return false;
    __extension__ pw_core_add_listener(core_, &listeners_->core, &listeners_->coreEvents, this);
    return true;
}

void PipeWireOutput::openStream() {
    pw_properties* properties =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                          PW_KEY_MEDIA_ROLE, "Game", PW_KEY_NODE_NAME, "Kestrava", nullptr);
    pw_properties_setf(properties, PW_KEY_NODE_LATENCY, "%d/%d", kRequestFrames, rate_);
    stream_ = pw_stream_new(core_, "Music", properties);
    if (!stream_) {
        lose();
        return;
    }
    streaming_ = false;
    pw_stream_add_listener(stream_, &listeners_->stream, &listeners_->streamEvents, this);
    spa_audio_info_raw format{};
    format.format = SPA_AUDIO_FORMAT_F32;
    format.rate = static_cast<std::uint32_t>(rate_);
    format.channels = kChannels;
    format.position[0] = SPA_AUDIO_CHANNEL_FL;
    format.position[1] = SPA_AUDIO_CHANNEL_FR;
    std::uint8_t pod[1024];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, pod, sizeof pod);
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
    const auto flags = static_cast<pw_stream_flags>(
        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0) lose();
}

void PipeWireOutput::dropStream() {
    if (!stream_) return;
    spa_hook_remove(&listeners_->stream);
    pw_stream_destroy(stream_);
    stream_ = nullptr;
    position_ = nullptr;  // its real-time processing ended with it
    streaming_ = false;
}

void PipeWireOutput::dropCore() {
    if (!core_) return;
    spa_hook_remove(&listeners_->core);
    pw_core_disconnect(core_);
    core_ = nullptr;
}

void PipeWireOutput::lose() {
    {
        const std::lock_guard guard(mixerLock_);
        clock_.lose(SteadyClock::now());
    }
    streaming_ = false;
    // The stream and core are dropped by the retry, outside their own callbacks.
    timespec when{};
    when.tv_nsec = std::chrono::nanoseconds(kRetry).count();
    timespec never{};
    __extension__ pw_loop_update_timer(pw_thread_loop_get_loop(loop_), retry_, &when, &never,
                                       false);
    pw_thread_loop_signal(loop_, false);
}

std::int64_t PipeWireOutput::heardFrame() {
    const auto now = SteadyClock::now();
    return clock_.heard(now, streaming() ? streamHeard(now) : std::nullopt);
}

std::optional<std::int64_t> PipeWireOutput::streamHeard(SteadyClock::time_point now) {
    pw_time time{};
    if (!clock_.following() || pw_stream_get_time_n(stream_, &time, sizeof time) != 0)
        return std::nullopt;
    const GraphTime graph{time.now,
                          time.rate.num,
                          time.rate.denom,
                          cycleTicks_,
                          time.delay + deviceTicks_,
                          static_cast<std::int64_t>(time.queued),
                          static_cast<std::int64_t>(time.buffered)};
    return graph.heardFrame(written_, rate_, monotonicNs(now));
}

void PipeWireOutput::fill() {
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
    if (!buffer) return;
    spa_data& data = buffer->buffer->datas[0];
    std::uint32_t frames = data.data ? data.maxsize / kFrameBytes : 0;
    if (buffer->requested) frames = std::min<std::uint32_t>(frames, buffer->requested);
    data.chunk->offset = 0;
    data.chunk->stride = kFrameBytes;
    data.chunk->size = frames * kFrameBytes;
    buffer->size = frames;
    // Handed in under the lock, so the game never sees the frames counted and not queued.
    const std::lock_guard guard(mixerLock_);
    const auto now = SteadyClock::now();
    // The stream's first frame is the next the mixer renders.
    if (!clock_.following()) {
        clock_.follow(now);
        written_ = 0;
    }
    // This cycle's length, and the frames the device still had to play when it began (none
    // for a sink that only drives the graph's clock).
    cycleTicks_ = position_ ? static_cast<std::int64_t>(position_->clock.duration) : 0;
    deviceTicks_ = position_ ? std::max<std::int64_t>(position_->clock.delay, 0) : 0;
    if (frames > 0) mixer_.render(static_cast<float*>(data.data), static_cast<int>(frames), now);
    written_ += frames;
    pw_stream_queue_buffer(stream_, buffer);
    clock_.heard(now,
                 streamHeard(now));  // keeps the last known position fresh, should the server go
}

}  // namespace platform
