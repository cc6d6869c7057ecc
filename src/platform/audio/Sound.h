#pragma once

#include <cstdint>

namespace platform {

// A playable sound made from a soft sound; it shares the soft sound's samples, which stay
// alive while the sound exists even if the soft sound is released. Every operation
// refuses -1 (and any unknown handle) with -1. Without an audio device sounds play
// silently: the position still advances in real time.
class Sound {
public:
    // `bufferCount` is accepted for callers that ask for it; the whole track is in memory.
    // A soft sound still decoding gives its sound at once, at position 0; the first play
    // waits for the decoding, and a decoding that fails takes the sound with it (-1).
    static int createFromSoftSound(int softSoundHandle, int bufferCount);
    static int release(int handle);
    // Returns at once; plays from track frame `from` (0: the beginning) and loops forever.
    static int playLooping(int handle, std::int64_t from = 0);
    static int stop(int handle);  // the position stays where it stopped
    // What the listener hears now, in the track's own sample frames (0 before the first play).
    static std::int64_t position(int handle);
    // Sounds alive (made and not released).
    static int liveCount();

    // Headless runs: no audio device, and positions move only by advanceFrame(), exactly
    // 1/60 s of each track's samples per call, whatever the machine's speed. Call before
    // the first sound is created; false when the device is already open.
    static bool driveByFrames();
    static void advanceFrame();
};

}  // namespace platform
