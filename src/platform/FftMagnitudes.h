#pragma once

#include <memory>

namespace platform {

// Magnitude spectrum of real samples for one power-of-two size. The plan and the
// buffers are made on the first use of a size and reused, so a transform allocates nothing.
class FftMagnitudes {
public:
    static constexpr int kMinSize = 256;
    static constexpr int kMaxSize = 16384;
    static bool isValidSize(int n);

    // The shared transform of size n (isValidSize(n) must hold). Main thread only.
    static FftMagnitudes& forSize(int n);

    int size() const { return size_; }
    float* input();                   // size() samples, filled by the caller
    const float* window() const;      // size() weights the caller applies to its samples
    // Magnitudes of bins 0..size()/2-1 of input(), normalised by size()/2.
    const float* transform();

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
