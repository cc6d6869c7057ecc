#include "platform/audio/AudioDevice.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/audio/AlsaErrorsMuted.h"
#include "platform/audio/OutputChoice.h"
#include "platform/audio/PipeWireOutput.h"
#include "platform/audio/PulseOutput.h"
#include "platform/system/Diagnostics.h"

namespace platform {

namespace {

constexpr int kWantedRate = 44100;            // most tracks' own rate, so usually no resampling
constexpr Uint16 kWantedBufferFrames = 1024;  // about 23 ms: little latency, no crackle
using SteadyClock = std::chrono::steady_clock;

// Driven, the silent mixer's "device" takes one frame per game frame: positions are then
// whole frames times the track's rate / 60, with no rounding drift. One step is 1/60 s
// rounded up to the nanosecond, which the mixer's floor brings back to exactly one frame.
constexpr int kDrivenRate = 60;
constexpr auto kDrivenStep = std::chrono::nanoseconds(16'666'667);

AudioDevice* opened = nullptr;

// PipeWire's socket: the one named, or the default in the user's runtime folder.
bool pipeWireRuns() {
    const char* remote = std::getenv("PIPEWIRE_REMOTE");
    std::string socket = remote && *remote ? remote : "pipewire-0";
    if (socket.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        socket = std::string(runtime) + "/" + socket;
    }
    struct stat info {};
    return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool drivenRequested = false;

}  // namespace

// Whoever fills the device from another thread is kept out while the game reads or changes
// the mixer.
class AudioDevice::Lock {
public:
    explicit Lock(const AudioDevice& device)
        : device_(device.device_), server_(device.server_.get()) {
        if (server_)
            server_->lock();
        else if (device_)
            SDL_LockAudioDevice(device_);
    }
    ~Lock() {
        if (server_)
            server_->unlock();
        else if (device_)
            SDL_UnlockAudioDevice(device_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    std::uint32_t device_;
    ServerOutput* server_;
};

AudioDevice& AudioDevice::instance() {
    static AudioDevice device;
    return device;
}

AudioDevice* AudioDevice::ifOpened() { return opened; }

bool AudioDevice::driveByFrames() {
    if (opened) return false;
    drivenRequested = true;
    return true;
}

AudioDevice::AudioDevice() {
    if (drivenRequested) {
        driven_ = true;
        rate_ = kDrivenRate;
        mixer_ = std::make_unique<AudioMixer>(rate_, true);
    } else if (!open()) {
        rate_ = kWantedRate;
        mixer_ = std::make_unique<AudioMixer>(rate_, true);
    }
    opened = this;
}

AudioDevice::~AudioDevice() {
    opened = nullptr;
    server_.reset();  // joins the server's thread before the mixer goes
    if (device_) {
        SDL_CloseAudioDevice(device_);  // joins the callback thread before the mixer goes
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioDevice::open() {
    const AlsaErrorsMuted quiet;  // the drivers SDL tries on the way say nothing themselves
    const char* named = std::getenv("SDL_AUDIODRIVER");
    for (Output output : outputsToTry(named ? named : "", pipeWireRuns())) {
        if (output == Output::Sdl) return openSdl();
        if (openServer(output == Output::PipeWire)) return true;
    }
    return false;
}

bool AudioDevice::openServer(bool pipeWire) {
    auto mixer = std::make_unique<AudioMixer>(kWantedRate, false);
    if (pipeWire)
        server_ = PipeWireOutput::open(*mixer, kWantedRate);
    else
        server_ = PulseOutput::open(*mixer, kWantedRate);
    if (!server_) return false;
    rate_ = kWantedRate;
    bufferFrames_ = server_->requestFrames();
    mixer_ = std::move(mixer);
    return true;
}

bool AudioDevice::openSdl() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Diagnostics::say("no audio output (%s); music plays silently", SDL_GetError());
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = kWantedBufferFrames;
    wanted.callback = &AudioDevice::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // The device may keep its own rate (the mixer resamples) and buffer size; SDL converts
    // anything else to float stereo for us.
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        Diagnostics::say("no audio device (%s); music plays silently", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = obtained.freq;
    bufferFrames_ = obtained.samples;
    mixer_ = std::make_unique<AudioMixer>(rate_, false);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::fill(void* self, std::uint8_t* stream, int length) {
    // SDL holds the device lock while it calls this.
    auto* device = static_cast<AudioDevice*>(self);
    int frames = length / static_cast<int>(2 * sizeof(float));
    device->mixer_->render(reinterpret_cast<float*>(stream), frames, SteadyClock::now());
}

AudioMixer::TimePoint AudioDevice::now() const { return driven_ ? drivenNow_ : SteadyClock::now(); }

void AudioDevice::advanceFrame() {
    if (driven_) drivenNow_ += kDrivenStep;
}

int AudioDevice::add(std::shared_ptr<const DecodedTrack> track) {
    Lock lock(*this);
    int id = nextId_++;
    mixer_->add(id, std::move(track));
    return id;
}

bool AudioDevice::attach(int id, std::shared_ptr<const DecodedTrack> track) {
    Lock lock(*this);
    return mixer_->attach(id, std::move(track));
}

bool AudioDevice::remove(int id) {
    std::shared_ptr<const DecodedTrack> track;
    {
        Lock lock(*this);
        track = mixer_->remove(id);
    }
    return track != nullptr;  // the samples, if last held here, are freed outside the lock
}

bool AudioDevice::play(int id, std::int64_t from) {
    Lock lock(*this);
    return mixer_->play(id, now(), from);
}

bool AudioDevice::stop(int id) {
    Lock lock(*this);
    heardNow();
    return mixer_->stop(id, now());
}

int AudioDevice::soundCount() {
    Lock lock(*this);
    return mixer_->voiceCount();
}

std::int64_t AudioDevice::position(int id) {
    Lock lock(*this);
    heardNow();
    return mixer_->position(id, now());
}

void AudioDevice::heardNow() {
    if (server_) server_->heardFrame();
}

}  // namespace platform
