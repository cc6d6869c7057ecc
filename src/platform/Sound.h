#pragma once

#include <cstdint>

namespace platform {

// A playable sound made from a soft sound. Every operation refuses -1 with -1.
class Sound {
public:
    static int createFromSoftSound(int softSoundHandle, int bufferCount);
    static int release(int handle);
    // Returns at once; plays from the beginning and loops forever.
    static int playLooping(int handle);
    static int stop(int handle);
    // What the listener hears now, in the track's own sample frames.
    static std::int64_t position(int handle);
};

}  // namespace platform
