// Its own program: it replaces the global operator new to count what is allocated.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "music/SoundWave.h"
#include "platform/audio/FftMagnitudes.h"
#include "platform/audio/SoftSound.h"

namespace {
std::atomic<long> allocations{0};

void* counted(std::size_t size) {
    ++allocations;
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace {

constexpr int kRate = 44100;

// Every frame of a whole track, the last ones included, where the window shrinks to 256.
TEST(AnalysisAllocation, NoAnalysisAllocatesOnceTheTransformsArePlanned) {
    const int frames = 2 * kRate;
    std::vector<std::int16_t> samples(2 * frames);
    for (int i = 0; i < 2 * frames; ++i)
        samples[i] = static_cast<std::int16_t>((i * 7919) % 20000 - 10000);
    const int track = platform::SoftSound::createFromSamples(kRate, 2, std::move(samples));
    ASSERT_GE(track, 0);
    platform::FftMagnitudes::prepareAll();

    const long before = allocations.load();
    int analyses = 0;
    for (std::int64_t position = 0; position < frames; position += kRate / 60 / 4, ++analyses)
        SoundWave::analyze(track, position);
    SoundWave::analyze(track, frames - 300);
    SoundWave::analyze(-1, 0);
    EXPECT_EQ(allocations.load() - before, 0) << "over " << analyses << " analyses";
    platform::SoftSound::release(track);
}

// The counter itself counts: a check that could not fail would prove nothing.
TEST(AnalysisAllocation, TheCounterSeesAnAllocation) {
    const long before = allocations.load();
    auto* value = new int(3);
    EXPECT_EQ(allocations.load() - before, 1);
    delete value;
}

}  // namespace
