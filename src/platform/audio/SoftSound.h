#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct DecodedTrack;

// A whole track decoded into memory, at its own sample rate and channel count.
class SoftSound {
public:
    // -1 when nothing decodes (the reason goes to stderr, naming the file).
    static int load(const std::string& path);
    // Decodes on a worker thread and returns the new handle at once; -1 at once, saying
    // why, for a file that is plainly no track (missing, a folder, empty, a picture...).
    // Every other use of the handle waits for the decoding to end; a file that did not
    // decode then says why on stderr, once, and its handle is invalid from then on.
    // Releasing a handle that is still decoding stops the decoding. Without a thread to be
    // had it decodes at once, as load() does.
    static int loadInBackground(const std::string& path);
    // True while the handle's background decoding runs; never waits.
    static bool isLoading(int handle);
    // Waits for the handle's decoding: 0 when it holds a track, -1 when not.
    static int waitLoaded(int handle);
    // For tests: runs on each worker before it decodes (a slow disk, say). Set it while
    // no background load runs; an empty function removes it.
    static void setBeforeBackgroundDecode(std::function<void()> hook);
    // Handles alive, loading ones included.
    static int liveCount();
    // Samples made elsewhere (interleaved 16-bit, 1 or 2 channels, at least 256 frames);
    // -1 when they do not fit that.
    static int createFromSamples(int sampleRate, int channels, std::vector<std::int16_t> samples);
    static int release(int handle);
    static int getFormat(int handle, int* sampleRate, int* channels, std::int64_t* frames);
    // Bytes the decoded samples take in memory, -1 for an invalid handle.
    static std::int64_t memoryBytes(int handle);

    // Magnitude spectrum of `sampleCount` frames (a power of two, 256..16384) from
    // `firstSample`; channel -1 mixes all channels. The output is zero-filled first,
    // then the N/2 bin magnitudes (normalised by N/2) are spread evenly over `outLength`.
    // Near the end of the track a shorter power-of-two window is used, not below 256.
    // Returns 0, or -1 on failure (output zeros; unchanged for an invalid handle).
    static int spectrum(int handle, int channel, std::int64_t firstSample, int sampleCount,
                        float* out, int outLength);

    // The samples behind a handle, shared with whoever plays them; null for an invalid handle.
    static std::shared_ptr<const DecodedTrack> track(int handle);
};

}  // namespace platform
