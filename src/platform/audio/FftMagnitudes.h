#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// Magnitude spectrum of real samples for one power-of-two size. The plan and the
// buffers are made on the first use of a size and reused, so a transform allocates nothing.
//
// The samples are cut with no tapering window, on purpose. The game counts, per bin, how
// many frames in a row its magnitude rose, with windows that overlap by 95% from frame to
// frame. Under a tapering window (Hann, say) magnitudes drift so smoothly that even the
// noise floor of an mp3 gives every band a bin rising for 15 frames on almost every frame,
// and the boss would fire constantly whatever the music does. A plain cut lets each
// partial's phase against the window edges jitter its magnitude, so only real, sustained
// swells make long runs: firing follows the music, and the difficulty level has room to act.
class FftMagnitudes {
public:
    static constexpr int kMinSize = 256;
    static constexpr int kMaxSize = 16384;
    static bool isValidSize(int n);

    // The shared transform of size n (isValidSize(n) must hold). Main thread only.
    static FftMagnitudes& forSize(int n);
    // Plans every size now, so that no analysis plans or allocates (near the end of a
    // track each shorter window would). Any thread: forSize waits while it runs.
    static void prepareAll();

    int size() const { return size_; }
    float* input();  // size() samples, filled by the caller
    // size() frames of interleaved 16-bit samples into input(), scaled to +-1: one channel,
    // or with `channel` -1 the average of all of them (1 or 2 channels).
    void loadSamples(const std::int16_t* frames, int channels, int channel);
    // Magnitudes of bins 0..size()/2-1 of input(), normalised by size()/2.
    const float* transform();
    // The latest transform's bins spread evenly over `out`: entry i gets bin
    // i * (size()/2) / outLength.
    void spread(float* out, int outLength) const;

    ~FftMagnitudes();
    FftMagnitudes(const FftMagnitudes&) = delete;
    FftMagnitudes& operator=(const FftMagnitudes&) = delete;

private:
    explicit FftMagnitudes(int n);
    struct Buffers;
    int size_;
    std::unique_ptr<Buffers> buffers_;
};

}  // namespace platform
