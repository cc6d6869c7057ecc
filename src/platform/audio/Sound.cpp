/*
 * Gives sounds to the audio device, which issues their handles. One whose samples are still
 * decoding enters it without a track and is noted in a table beside its soft sound. Its first play
 * waits for the samples, attaches them and drops the note; stopping it or asking its position does
 * not wait.
 */
#include "platform/audio/Sound.h"

#include <unordered_map>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoftSound.h"

namespace platform {

namespace {
// Sounds made while their soft sound was still decoding: the soft sound each waits for.
// Main thread only.
std::unordered_map<int, int>& awaiting() {
    static std::unordered_map<int, int> sounds;
    return sounds;
}
}  // namespace

int Sound::createFromSoftSound(int softSoundHandle, int) {
    if (SoftSound::isLoading(softSoundHandle)) {
        const int handle = AudioDevice::instance().add(nullptr);
        awaiting().emplace(handle, softSoundHandle);
        return handle;
    }
    // An unknown handle counts as not loading, so it ends here with null, as does a decoding that
    // has already failed.
    auto track = SoftSound::track(softSoundHandle);
    if (!track) return -1;
    return AudioDevice::instance().add(std::move(track));
}

// Only a created sound opens the device; before that every handle is unknown.
int Sound::release(int handle) {
    // Only the note goes: the soft sound keeps its own handle and its decoding runs on.
    awaiting().erase(handle);
    AudioDevice* device = AudioDevice::ifOpened();
    return device && device->remove(handle) ? 0 : -1;
}

int Sound::playLooping(int handle, std::int64_t from) {
    AudioDevice* device = AudioDevice::ifOpened();
    if (!device) return -1;
    if (auto it = awaiting().find(handle); it != awaiting().end()) {
        auto track = SoftSound::track(it->second);  // waits for the decoding
        // Dropped whatever the outcome, so later plays go straight to the device.
        awaiting().erase(it);
        if (!track) {
            device->remove(handle);
            return -1;
        }
        device->attach(handle, std::move(track));
    }
    return device->play(handle, from) ? 0 : -1;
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
