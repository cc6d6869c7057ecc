#include "platform/audio/Sound.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoftSound.h"

namespace platform {

int Sound::createFromSoftSound(int softSoundHandle, int) {
    auto track = SoftSound::track(softSoundHandle);
    if (!track) return -1;
    return AudioDevice::instance().add(std::move(track));
}

// Only a created sound opens the device; before that every handle is unknown.
int Sound::release(int handle) {
    AudioDevice* device = AudioDevice::ifOpened();
    return device && device->remove(handle) ? 0 : -1;
}

int Sound::playLooping(int handle) {
    AudioDevice* device = AudioDevice::ifOpened();
    return device && device->play(handle) ? 0 : -1;
}

int Sound::stop(int handle) {
    AudioDevice* device = AudioDevice::ifOpened();
    return device && device->stop(handle) ? 0 : -1;
}

std::int64_t Sound::position(int handle) {
    AudioDevice* device = AudioDevice::ifOpened();
    return device ? device->position(handle) : -1;
}

int Sound::liveCount() {
    AudioDevice* device = AudioDevice::ifOpened();
    return device ? device->soundCount() : 0;
}

bool Sound::driveByFrames() { return AudioDevice::driveByFrames(); }

void Sound::advanceFrame() {
    if (AudioDevice* device = AudioDevice::ifOpened()) device->advanceFrame();
}

}  // namespace platform
