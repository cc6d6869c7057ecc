#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/DecodedTrack.h"

namespace platform {

class ServerOutput;

// The one audio output, opened on first use, that plays the mixer's sounds. Without a
// usable device the sounds still "play": their positions follow a monotonic clock.
class AudioDevice {
public:
    static AudioDevice& instance();
    static AudioDevice* ifOpened();  // null until instance() was first called
    // Before the first instance(): no device, and time stands still except for
    // advanceFrame(), so positions do not depend on the machine's speed. False once opened.
    static bool driveByFrames();
    void advanceFrame();  // exactly 1/60 s, driven mode only

    bool hasDevice() const { return device_ != 0 || server_ != nullptr; }
    int rate() const { return rate_; }
    int bufferFrames() const { return bufferFrames_; }  // what SDL hands per callback

    // A new sound id; a null track makes a sound that waits for attach().
    int add(std::shared_ptr<const DecodedTrack> track);
    bool attach(int id, std::shared_ptr<const DecodedTrack> track);
    bool remove(int id);
    bool play(int id, std::int64_t from = 0);
    bool stop(int id);
    std::int64_t position(int id);
    int soundCount();

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

private:
    AudioDevice();
    ~AudioDevice();
    bool open();
    bool openServer(bool pipeWire);
    bool openSdl();
    void heardNow();  // under the lock: what the device tells of the sound heard
    static void fill(void* self, std::uint8_t* stream, int length);
    AudioMixer::TimePoint now() const;

    class Lock;
    std::uint32_t device_ = 0;
    int rate_ = 0;
    int bufferFrames_ = 0;
    int nextId_ = 1;
    bool driven_ = false;
    AudioMixer::TimePoint drivenNow_{};
    std::unique_ptr<AudioMixer> mixer_;
    // Instead of SDL where a PulseAudio or PipeWire server answers.
    std::unique_ptr<ServerOutput> server_;
};

}  // namespace platform
