#include "platform/audio/FftMagnitudes.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr float kFullScale = 1.0f / 32768.0f;

// The vector paths below do the same float operations in the same order as the plain
// loops, so both give the same bits; sizes are multiples of 4 (at least 256).
void mixStereo(const std::int16_t* source, int n, float* input) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi16(1);
    const __m128 scale = _mm_set1_ps(kFullScale / 2);
    for (; i + 4 <= n; i += 4) {
        __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i));
        __m128i sums = _mm_madd_epi16(pairs, ones);  // left + right, exact in 32 bits
        _mm_store_ps(input + i, _mm_mul_ps(_mm_cvtepi32_ps(sums), scale));
    }
#endif
    for (; i < n; ++i) input[i] = float(source[2 * i] + source[2 * i + 1]) * (kFullScale / 2);
}

void copyChannel(const std::int16_t* source, int channels, int n, float* input) {
    int i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(kFullScale);
    if (channels == 1) {
        for (; i + 8 <= n; i += 8) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
            __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
            __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
            _mm_store_ps(input + i, _mm_mul_ps(_mm_cvtepi32_ps(low), scale));
            _mm_store_ps(input + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(high), scale));
        }
    }
#endif
    for (; i < n; ++i) input[i] = source[i * channels] * kFullScale;
}

void magnitudesOf(const fftwf_complex* bins, int count, float scale, float* out) {
    int k = 0;
#if defined(__SSE2__)
    const __m128 factor = _mm_set1_ps(scale);
    for (; k + 4 <= count; k += 4) {
        __m128 a = _mm_load_ps(bins[k]);      // re0 im0 re1 im1
        __m128 b = _mm_load_ps(bins[k + 2]);  // re2 im2 re3 im3
        __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        __m128 power = _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
        _mm_store_ps(out + k, _mm_mul_ps(_mm_sqrt_ps(power), factor));
    }
#endif
    for (; k < count; ++k)
        out[k] = std::sqrt(bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1]) * scale;
}

void doubleEach(const float* values, int count, float* out) {
    int k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= count; k += 4) {
        __m128 v = _mm_load_ps(values + k);
        _mm_storeu_ps(out + 2 * k, _mm_unpacklo_ps(v, v));
        _mm_storeu_ps(out + 2 * k + 4, _mm_unpackhi_ps(v, v));
    }
#endif
    for (; k < count; ++k) out[2 * k] = out[2 * k + 1] = values[k];
}
}  // namespace

bool FftMagnitudes::isValidSize(int n) {
    return n >= kMinSize && n <= kMaxSize && std::has_single_bit(unsigned(n));
}

namespace {
// FFTW's planner must never run on two threads at once.
std::mutex planning;
std::array<std::unique_ptr<FftMagnitudes>, kSizeCount> transforms;  // guarded by planning
}  // namespace

FftMagnitudes& FftMagnitudes::forSize(int n) {
    std::lock_guard lock(planning);
    auto& slot = transforms[std::countr_zero(unsigned(n)) - std::countr_zero(unsigned(kMinSize))];
    if (!slot) slot.reset(new FftMagnitudes(n));
    return *slot;
}

void FftMagnitudes::prepareAll() {
    std::lock_guard lock(planning);
    for (int i = 0; i < kSizeCount; ++i)
        if (!transforms[i]) transforms[i].reset(new FftMagnitudes(kMinSize << i));
}

FftMagnitudes::FftMagnitudes(int n) : size_(n), buffers_(std::make_unique<Buffers>()) {
    Buffers& b = *buffers_;
    b.input = fftwf_alloc_real(n);
    b.bins = fftwf_alloc_complex(n / 2 + 1);
    b.magnitudes = fftwf_alloc_real(n / 2);
    // FFTW_ESTIMATE, not a measured plan: a measured plan depends on timings taken on the
    // spot, so two runs could round differently and fire different bullets from the same
    // track. Measuring would also freeze the first fighting frame for a second or more.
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

void FftMagnitudes::loadSamples(const std::int16_t* frames, int channels, int channel) {
    if (channels == 2 && channel < 0)
        mixStereo(frames, size_, buffers_->input);
    else
        copyChannel(frames + std::max(channel, 0), channels, size_, buffers_->input);
}

const float* FftMagnitudes::transform() {
    Buffers& b = *buffers_;
    fftwf_execute(b.plan);
    const int binCount = size_ / 2;
    magnitudesOf(b.bins, binCount, 1.0f / binCount, b.magnitudes);
    return b.magnitudes;
}

void FftMagnitudes::spread(float* out, int outLength) const {
    const float* magnitudes = buffers_->magnitudes;
    const int binCount = size_ / 2;
    if (outLength == binCount) {
        std::memcpy(out, magnitudes, sizeof(float) * binCount);
        return;
    }
    if (outLength == 2 * binCount) {  // the game's case: each bin fills two entries
        doubleEach(magnitudes, binCount, out);
        return;
    }
    if (outLength % binCount == 0) {
        const int repeat = outLength / binCount;
        for (int k = 0; k < binCount; ++k) std::fill_n(out + k * repeat, repeat, magnitudes[k]);
        return;
    }
    // Any other length: stepped through without a division per entry.
    int bin = 0;
    std::int64_t remainder = 0;
    for (int i = 0; i < outLength; ++i) {
        out[i] = magnitudes[bin];
        remainder += binCount;
        while (remainder >= outLength) {
            remainder -= outLength;
            ++bin;
        }
    }
}

}  // namespace platform
