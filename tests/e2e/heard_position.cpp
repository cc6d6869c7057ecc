// Plays a click track through the game's audio layer and logs, on the monotonic clock, the
// position it reports: the end-to-end sound tests compare it with what leaves the server.
//   heard_position SECONDS
// stdout: "rate R clicks-every F loop L" once, then "T_NS POSITION" lines.
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"

namespace {

constexpr int kRate = 44100;
constexpr int kClickEvery = kRate / 4;  // 250 ms
constexpr int kClickFrames = 44;        // 1 ms
constexpr int kLoopFrames = 2 * kRate;

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::vector<std::int16_t> samples(kLoopFrames, 0);
    for (std::size_t start = 0; start < samples.size(); start += kClickEvery)
        for (int i = 0; i < kClickFrames; ++i) samples[start + i] = 20000;
    const int soft = platform::SoftSound::createFromSamples(kRate, 1, std::move(samples));
    const int sound = platform::Sound::createFromSoftSound(soft, 3);
    if (sound < 0 || platform::Sound::playLooping(sound) != 0) return 1;
    if (!platform::AudioDevice::instance().hasDevice()) {
        std::fprintf(stderr, "no audio device\n");
        return 2;
    }
    std::printf("rate %d clicks-every %d loop %d\n", kRate, kClickEvery, kLoopFrames);
    const std::int64_t end = monotonicNs() + static_cast<std::int64_t>(seconds * 1e9);
    for (std::int64_t now = monotonicNs(); now < end; now = monotonicNs()) {
        const std::int64_t position = platform::Sound::position(sound);
        std::printf("%lld %lld\n", static_cast<long long>((now + monotonicNs()) / 2),
                    static_cast<long long>(position));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fflush(stdout);
    return 0;
}
