#include "platform/audio/FftMagnitudes.h"

#include <fftw3.h>

#include <array>
#include <bit>
#include <cmath>

namespace platform {

struct FftMagnitudes::Buffers {
    float* input = nullptr;
    fftwf_complex* bins = nullptr;
    float* magnitudes = nullptr;
    fftwf_plan plan = nullptr;
};

namespace {
constexpr int kSizeCount = std::countr_zero(unsigned(FftMagnitudes::kMaxSize)) -
                           std::countr_zero(unsigned(FftMagnitudes::kMinSize)) + 1;
}  // namespace

bool FftMagnitudes::isValidSize(int n) {
    return n >= kMinSize && n <= kMaxSize && std::has_single_bit(unsigned(n));
}

FftMagnitudes& FftMagnitudes::forSize(int n) {
    static std::array<std::unique_ptr<FftMagnitudes>, kSizeCount> transforms;
    auto& slot = transforms[std::countr_zero(unsigned(n)) - std::countr_zero(unsigned(kMinSize))];
    if (!slot) slot.reset(new FftMagnitudes(n));
    return *slot;
}

FftMagnitudes::FftMagnitudes(int n) : size_(n), buffers_(std::make_unique<Buffers>()) {
    Buffers& b = *buffers_;
    b.input = fftwf_alloc_real(n);
    b.bins = fftwf_alloc_complex(n / 2 + 1);
    b.magnitudes = fftwf_alloc_real(n / 2);
    // FFTW_ESTIMATE plans in about a millisecond; measuring would freeze the first fighting
    // frame (and each shorter window near the loop point) for up to a third of a second to
    // gain a few microseconds per transform.
    b.plan = fftwf_plan_dft_r2c_1d(n, b.input, b.bins, FFTW_ESTIMATE);
}

FftMagnitudes::~FftMagnitudes() {
    Buffers& b = *buffers_;
    fftwf_destroy_plan(b.plan);
    fftwf_free(b.input);
    fftwf_free(b.bins);
    fftwf_free(b.magnitudes);
}

float* FftMagnitudes::input() { return buffers_->input; }

const float* FftMagnitudes::transform() {
    Buffers& b = *buffers_;
    fftwf_execute(b.plan);
    const int binCount = size_ / 2;
    const float scale = 1.0f / binCount;
    for (int k = 0; k < binCount; ++k)
        b.magnitudes[k] = std::sqrt(b.bins[k][0] * b.bins[k][0] + b.bins[k][1] * b.bins[k][1]) * scale;
    return b.magnitudes;
}

}  // namespace platform
