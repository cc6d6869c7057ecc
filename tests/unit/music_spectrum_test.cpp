/*
 * These tests feed made-up tones and noise through the spectrum code and the analysis built on it.
 * The first group calls `SoftSound::spectrum` directly and checks which requests fail, how
 * magnitudes are scaled and how bins spread over the output, ending with an exact comparison
 * against a plainly written calculation. The second group steps `SoundWave::analyze` through a
 * track and reads back its magnitudes and rise counters. Those live in arrays shared by the whole
 * process, so these tests call `resetAnalysis` before anything else. The last test moves that
 * state out and in whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "AudioTestSupport.h"
#include "music/SoundWave.h"
#include "platform/audio/FftMagnitudes.h"
#include "platform/audio/SoftSound.h"

namespace {

using platform::SoftSound;
constexpr int kSize = SoundWave::SPECTRUM_SIZE;
constexpr int kRate = 44100;

// A soft sound made from samples, released with the test.
class SyntheticTrack {
public:
    // Samples are interleaved: a stereo track takes left, right, left, right, so 40000 values make
    // 20000 frames.
    SyntheticTrack(int channels, std::vector<std::int16_t> samples)
        : handle_(SoftSound::createFromSamples(kRate, channels, std::move(samples))) {}
    ~SyntheticTrack() { SoftSound::release(handle_); }
    int handle() const { return handle_; }
    // Null pointers stand for the two values not wanted here. The count starts at 0, so a call
    // that writes nothing reports an empty track.
    std::int64_t frames() const {
        std::int64_t frames = 0;
        SoftSound::getFormat(handle_, nullptr, nullptr, &frames);
        return frames;
    }

private:
    int handle_;
};

// The buffer is filled with 7 beforehand so that a caller can tell an output written with zeros
// from one left untouched. `result` receives the return code: 0 for success, -1 for failure.
std::vector<float> spectrumOf(int handle, int channel, std::int64_t first, int count, int outLength,
                              int* result = nullptr) {
    std::vector<float> out(outLength, 7.0f);
    int r = SoftSound::spectrum(handle, channel, first, count, out.data(), outLength);
    if (result) *result = r;
    return out;
}

bool allZero(const std::vector<float>& values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; });
}

// First of the two entries (output length 16384) that hold a frequency's bin.
int entryOf(double hz) { return 2 * static_cast<int>(hz * kSize / kRate + 0.5); }

TEST(SoftSoundSpectrum, RequestsThatCannotBeMetGiveZerosAndInvalidHandlesTouchNothing) {
    SyntheticTrack track(1, steadySine(kRate, 20000, {1000}));
    ASSERT_GE(track.handle(), 0);
    // Measured from the track itself, so the cases near the end stay exactly 255 and 256 samples
    // from it.
    const std::int64_t frames = track.frames();
    struct Case {
        const char* what;
        int channel;
        std::int64_t first;
        int count;
    };
    // Each row breaks one rule and keeps the rest valid. Channel -1, the mix of all channels, is
    // legal, so -2 is the first bad value below and 1 the first bad one above for this mono track.
    const Case kFailures[] = {
        {"count not a power of two", -1, 0, 1000},
        {"count below 256", -1, 0, 128},
        {"count above 16384", -1, 0, 32768},
        {"count zero", -1, 0, 0},
        {"negative first sample", -1, -1, 256},
        {"only 255 samples left", -1, frames - 255, 16384},
        {"first sample past the end", -1, frames, 256},
        {"channel past the last", 1, 0, 256},
        {"channel below -1", -2, 0, 256},
    };
    for (const Case& c : kFailures) {
        SCOPED_TRACE(c.what);
        // Starts as the success code, so the -1 expected below has to come from the call.
        int result = 0;
        EXPECT_TRUE(
            allZero(spectrumOf(track.handle(), c.channel, c.first, c.count, kSize, &result)));
        EXPECT_EQ(result, -1);
    }
    // A negative handle and one far beyond the track's own. There is no sound to read here, and
    // the 7s must survive, unlike the zeros written for a bad request on a valid handle.
    for (int handle : {-1, track.handle() + 1000}) {
        int result = 0;
        std::vector<float> out = spectrumOf(handle, -1, 0, 16384, kSize, &result);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 7.0f; }));
    }
    // Starts as the failure code this time. Exactly 256 samples are left, so the request for 16384
    // shrinks to the shortest window and succeeds; one sample fewer is a failure in the table
    // above.
    int result = -1;
    EXPECT_FALSE(allZero(spectrumOf(track.handle(), -1, frames - 256, 16384, kSize, &result)));
    EXPECT_EQ(result, 0);
}

TEST(SoftSoundSpectrum, MagnitudesAreNormalisedByHalfTheWindowWhateverItsSize) {
    // A tone centred on a bin at every size: its magnitude is its amplitude, 0.5.
    const double hz = 64.0 * kRate / 256;
    // The frequency is 64 * 44100 / 256 = 11025 Hz, a whole number of cycles in 256 samples and so
    // in the longer windows too. No energy falls between bins, which would lower the peak.
    SyntheticTrack track(1, steadySine(kRate, 16384, {hz}));
    for (int n : {256, 1024, 16384}) {
        SCOPED_TRACE(n);
        // With n / 2 entries for n / 2 bins, the index in the output is the bin itself: 64 for 256
        // samples, 256 for 1024 and 4096 for 16384.
        std::vector<float> out = spectrumOf(track.handle(), -1, 0, n, n / 2);
        EXPECT_EQ(peakIndex(out), 64 * n / 256);
        EXPECT_NEAR(out[64 * n / 256], 0.5, 0.005);
    }
}

TEST(SoftSoundSpectrum, BinsSpreadEvenlyOverTheOutputAndShortWindowsKeepTheirFrequency) {
    SyntheticTrack track(1, steadySine(kRate, 40000, {1000}));
    std::vector<float> full = spectrumOf(track.handle(), -1, 0, 16384, kSize);
    // 8192 bins over 16384 entries give two equal entries a bin.
    for (int b = 0; b < kSize / 2; ++b) ASSERT_EQ(full[2 * b], full[2 * b + 1]) << b;
    // 1000 Hz lies at bin 371.5, between two bins, and `entryOf` rounds it to bin 372, entry 744.
    // The tolerance of 2 admits the neighbouring bin.
    EXPECT_NEAR(peakIndex(full), entryOf(1000), 2);

    // 5000 frames left: a 4096 window, each of its 2048 bins filling 8 entries.
    std::vector<float> nearEnd =
        spectrumOf(track.handle(), -1, track.frames() - 5000, 16384, kSize);
    // `i / 8 * 8` rounds down to the first entry of the group: entries 744 to 751 are all compared
    // with 744.
    for (int i = 0; i < kSize; ++i) ASSERT_EQ(nearEnd[i], nearEnd[i / 8 * 8]) << i;
    EXPECT_NEAR(peakIndex(nearEnd), entryOf(1000), 8);

    // Any output length: entry i holds bin i * (N/2) / length.
    std::vector<float> oneEach = spectrumOf(track.handle(), -1, 0, 256, 128);
    std::vector<float> stretched = spectrumOf(track.handle(), -1, 0, 256, 300);
    // The integer division decides how many entries a bin gets. Entries 0 to 2 hold bin 0, entries
    // 3 and 4 hold bin 1, and the last entry, 299, holds bin 127.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(stretched[i], oneEach[i * 128 / 300]) << i;
}

TEST(SoftSoundSpectrum, ChannelMinusOneAveragesTheChannels) {
    SyntheticTrack track(2, steadySine(kRate, 16384, {1000, 3000}));  // left 1 kHz, right 3 kHz
    std::vector<float> left = spectrumOf(track.handle(), 0, 0, 16384, kSize);
    std::vector<float> right = spectrumOf(track.handle(), 1, 0, 16384, kSize);
    std::vector<float> mixed = spectrumOf(track.handle(), -1, 0, 16384, kSize);
    const int low = peakIndex(left);
    const int high = peakIndex(right);
    EXPECT_NEAR(low, entryOf(1000), 2);
    EXPECT_NEAR(high, entryOf(3000), 2);
    // Leakage from the other channel must stay under a thousandth of the channel's own peak. That
    // makes the halving checks below meaningful, since each mixed peak then comes from one channel
    // alone.
    EXPECT_LT(left[high], left[low] * 1e-3);
    EXPECT_NEAR(mixed[low], left[low] / 2, left[low] * 0.01);
    EXPECT_NEAR(mixed[high], right[high] / 2, right[high] * 0.01);
}

TEST(SoftSoundSpectrum, EveryEntryIsExactlyThePlainlyComputedMagnitudeOfItsBin) {
    // Noise with both extremes, so mixing and scaling meet every kind of sample.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<std::int16_t> samples(2 * 20000);
    for (auto& s : samples) s = static_cast<std::int16_t>(sample(random));
    samples[0] = samples[1] = -32768;
    samples[2] = samples[3] = 32767;
    // Both tracks get a copy of the same vector, read as 20000 stereo frames or 40000 mono ones.
    // The original stays here because the expected values are computed from it.
    const SyntheticTrack stereo(2, samples);
    const SyntheticTrack mono(1, samples);
    struct Case {
        const char* what;
        const SyntheticTrack* track;
        int channels;
        int channel;
        int count;
        int outLength;
    };
    const Case kCases[] = {
        {"stereo mixed, two entries a bin", &stereo, 2, -1, 16384, kSize},
        {"stereo right channel", &stereo, 2, 1, 1024, 512},
        {"mono, eight entries a bin", &mono, 1, -1, 2048, 8192},
        {"mono, fewer entries than bins", &mono, 1, 0, 4096, 1000},
        {"stereo left, uneven spread", &stereo, 2, 0, 256, 300},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::int64_t first = 3;  // an odd start: no alignment to lean on
        std::vector<float> got =
            spectrumOf(c.track->handle(), c.channel, first, c.count, c.outLength);

        // `forSize` hands out a reference, so the object may be in use elsewhere. The output under
        // test has already been copied into `got` before this input is overwritten.
        platform::FftMagnitudes& fft = platform::FftMagnitudes::forSize(c.count);
        const std::int16_t* frame = samples.data() + first * c.channels;
        for (int i = 0; i < c.count; ++i) {
            const std::int16_t* at = frame + i * c.channels;
            // Dividing the sum of two channels by 65536 averages and scales in one step: -32768
            // twice gives -65536, then -1. The sum is formed as an int, so it cannot overflow 16
            // bits. For mono, channel -1 is clamped to 0, its only channel.
            fft.input()[i] = c.channels == 2 && c.channel < 0
                                 ? float(at[0] + at[1]) * (1.0f / 65536.0f)
                                 : at[std::max(c.channel, 0)] * (1.0f / 32768.0f);
        }
        const float* magnitudes = fft.transform();
        const std::int64_t binCount = c.count / 2;
        // Exact equality is intended, with no tolerance. With fewer entries than bins some are
        // skipped: for 1000 entries over 2048 bins, entry 1 holds bin 2 and bin 1 does not appear.
        for (int i = 0; i < c.outLength; ++i)
            ASSERT_EQ(got[i], magnitudes[i * binCount / c.outLength]) << i;
    }
}

// The analyser's arrays are shared by the whole process: each test starts by analysing
// silence, which leaves every counter 0 whatever ran before.
void resetAnalysis() {
    // Static, so one silent sound serves every test that resets. Its 20000 samples cover a full
    // window of 16384.
    static SyntheticTrack silence(1, std::vector<std::int16_t>(20000, 0));
    SoundWave::analyze(silence.handle(), 0);
}

// Starting from 0, a result of 0 means that no entry has a count above zero.
int largestRiseCount() {
    int largest = 0;
    for (int i = 0; i < kSize; ++i) largest = std::max(largest, SoundWave::getRiseCount(i));
    return largest;
}

// One step is 735 samples, a sixtieth of a second.
constexpr std::int64_t kFrameStep = kRate / 60;

TEST(SoundWaveAnalysis, ARisingToneCountsUpAndRepeatingTheSameMagnitudesResets) {
    resetAnalysis();
    // One second of 1 kHz growing from silence to full loudness.
    SyntheticTrack rising(
        1, sineSamples(kRate, kRate, {1000}, [](std::int64_t i) { return double(i) / kRate; }));
    const int tone = entryOf(1000);
    // Each window starts 735 samples later in a growing tone and is therefore louder than the
    // last; the first is compared with silence and gives 1. The sixth ends at 4410 + 16384 =
    // 20794, well inside the track, so the window length stays the same throughout.
    for (int frame = 1; frame <= 6; ++frame) {
        SoundWave::analyze(rising.handle(), frame * kFrameStep);
        EXPECT_EQ(SoundWave::getRiseCount(tone), frame);
        EXPECT_EQ(SoundWave::getRiseCount(tone + 1), frame);
    }
    for (int b = 0; b < kSize / 2; ++b)
        ASSERT_EQ(SoundWave::getRiseCount(2 * b), SoundWave::getRiseCount(2 * b + 1)) << b;

    // An equal magnitude is not a rise, and a counter that does not rise returns to 0 at once
    // instead of keeping its 6.
    SoundWave::analyze(rising.handle(), 6 * kFrameStep);  // the same magnitudes again
    EXPECT_EQ(largestRiseCount(), 0);
}

TEST(SoundWaveAnalysis, AFallingToneNeverCounts) {
    resetAnalysis();
    SyntheticTrack falling(1, sineSamples(kRate, kRate, {1000},
                                          [](std::int64_t i) { return 1.0 - double(i) / kRate; }));
    SoundWave::analyze(falling.handle(), 0);  // rises once, from silence
    for (int frame = 1; frame <= 4; ++frame) {
        SoundWave::analyze(falling.handle(), frame * kFrameStep);
        EXPECT_EQ(SoundWave::getRiseCount(entryOf(1000)), 0) << frame;
    }
}

TEST(SoundWaveAnalysis, TheLast255SamplesGiveZeros) {
    resetAnalysis();
    SyntheticTrack track(1, steadySine(kRate, 30000, {1000}));
    // The last position with a full shortest window; its non-zero magnitudes show that the zeros
    // after the next call were newly written.
    SoundWave::analyze(track.handle(), 30000 - 256);
    EXPECT_GT(SoundWave::getSpectrum(entryOf(1000)), 0.0f);
    SoundWave::analyze(track.handle(), 30000 - 255);
    for (int i = 0; i < kSize; ++i) ASSERT_EQ(SoundWave::getSpectrum(i), 0.0f) << i;
    EXPECT_EQ(largestRiseCount(), 0);
}

TEST(SoundWaveAnalysis, AFailedTrackOrPositionLeavesTheMagnitudesAndNothingRises) {
    resetAnalysis();
    SyntheticTrack track(1, steadySine(kRate, 30000, {1000}));
    SoundWave::analyze(track.handle(), 0);
    const float before = SoundWave::getSpectrum(entryOf(1000));
    ASSERT_GT(before, 0.0f);
    // Both failures must keep the old magnitudes. `SoftSound::spectrum` itself writes zeros for a
    // negative start, so the analysis must not let that result reach its arrays.
    for (auto [handle, position] :
         {std::pair{-1, std::int64_t{0}}, std::pair{track.handle(), std::int64_t{-1}}}) {
        SoundWave::analyze(handle, position);
        EXPECT_EQ(SoundWave::getSpectrum(entryOf(1000)), before);
        EXPECT_EQ(largestRiseCount(), 0);
    }
    // Nor does the next good analysis see a rise out of a spectrum that was wiped.
    SoundWave::analyze(track.handle(), 0);
    EXPECT_EQ(largestRiseCount(), 0);
}

// A replay carries the analysis's state from one run to another; a state of another size than
// the analysis's own would run past its arrays, so it is refused as a broken invariant.
TEST(SoundWaveState, CarriesOverWholeAndAStateOfAnotherSizeIsFatal) {
    // The three arrays hold different values, so a mix-up between them would show. The last
    // counter differs from the rest to prove that the copy reaches the end.
    std::vector<float> spectrum(kSize, 0.5f), previous(kSize, 0.25f);
    std::vector<std::int32_t> rises(kSize, 3);
    rises[kSize - 1] = 9;
    SoundWave::setState(spectrum, previous, rises);
    std::vector<float> spectrumOut(kSize), previousOut(kSize);
    std::vector<std::int32_t> risesOut(kSize);
    SoundWave::copyState(spectrumOut, previousOut, risesOut);
    EXPECT_EQ(spectrumOut, spectrum);
    EXPECT_EQ(previousOut, previous);
    EXPECT_EQ(risesOut, rises);
    EXPECT_EQ(SoundWave::getRiseCount(kSize - 1), 9);

    // In this style the death test runs its statement in a freshly started copy of the test
    // program, which does not depend on threads already running here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<float> shorter(kSize / 2);
    EXPECT_EXIT(SoundWave::setState(shorter, previous, rises), testing::ExitedWithCode(99),
                "SPECTRUM_SIZE");
    // Too long is refused as well as too short, and `copyState` checks its arguments just as
    // `setState` does.
    std::vector<std::int32_t> longer(kSize * 2);
    EXPECT_EXIT(SoundWave::copyState(spectrumOut, previousOut, longer), testing::ExitedWithCode(99),
                "SPECTRUM_SIZE");
}

}  // namespace
