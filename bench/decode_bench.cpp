// Decoding a whole track of each format into a soft sound, in seconds of audio per second of
// CPU, against the floor of libsndfile's own read loop over the same file (16-bit samples
// into one reused buffer, nothing kept). Both run in turns on this thread and the best of
// each counts, so the machine's load weighs on both alike.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/SoftSound.h"

namespace {

constexpr int kRate = 48000;  // Opus knows no other
constexpr int kSeconds = 60;

struct Format {
    const char* name;
    const char* suffix;
    int format;
};
const Format kFormats[] = {
    {"mp3", ".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    {"flac", ".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"vorbis", ".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"opus", ".opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {"wav", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
};

// A minute of stereo in every format, written once into a scratch folder removed at exit.
class Tracks {
public:
    Tracks() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestrava-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        // Two tones that swell and fade, and some noise: something like music to each codec.
        std::vector<short> samples(2 * kRate * kSeconds);
        std::srand(1);
        for (int i = 0; i < kRate * kSeconds; ++i) {
            const double t = double(i) / kRate;
            const double swell = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 0.5 * t);
            const double noise = (std::rand() / double(RAND_MAX) - 0.5) * 0.05;
            samples[2 * i] =
                short(9000 * (swell * std::sin(2 * std::numbers::pi * 220 * t) + noise));
            samples[2 * i + 1] =
                short(9000 * ((1 - swell) * std::sin(2 * std::numbers::pi * 1760 * t) + noise));
        }
        for (const Format& format : kFormats) {
            SF_INFO info{};
            info.samplerate = kRate;
            info.channels = 2;
            info.format = format.format;
            SNDFILE* file = sf_open(path(format).c_str(), SFM_WRITE, &info);
            if (!file) std::abort();
            // In small blocks: libvorbis fails on a minute handed over at once.
            for (int at = 0; at < kRate * kSeconds; at += 4096)
                sf_writef_short(file, samples.data() + 2 * at,
                                std::min(4096, kRate * kSeconds - at));
            sf_close(file);
        }
    }
    ~Tracks() { std::filesystem::remove_all(folder_); }
    std::string path(const Format& format) const {
        return (folder_ / ("minute" + std::string(format.suffix))).string();
    }

private:
    std::filesystem::path folder_;
};

const Tracks& tracks() {
    static const Tracks made;
    return made;
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The game's decoding: seconds of audio it decoded.
double decodeWithTheGame(const std::string& path) {
    const int handle = platform::SoftSound::load(path);
    int rate = 0;
    std::int64_t frames = 0;
    platform::SoftSound::getFormat(handle, &rate, nullptr, &frames);
    platform::SoftSound::release(handle);
    return rate > 0 ? double(frames) / rate : 0.0;
}

// libsndfile's own read loop, keeping nothing.
double decodeWithTheFloor(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return 0.0;
    std::vector<short> buffer(4096 * static_cast<std::size_t>(info.channels));
    sf_count_t frames = 0;
    for (sf_count_t read; (read = sf_readf_short(file, buffer.data(), 4096)) > 0;) frames += read;
    benchmark::DoNotOptimize(buffer.data());
    sf_close(file);
    return double(frames) / info.samplerate;
}

// The best speed of a few timed calls, in seconds of audio per CPU second.
template <typename Decode>
double bestSpeed(Decode&& decode, const std::string& path) {
    const double start = threadSeconds();
    const double audio = decode(path);
    return audio / (threadSeconds() - start);
}

void BM_DecodeFormat(benchmark::State& state) {
    const Format& format = kFormats[state.range(0)];
    const std::string path = tracks().path(format);
    for (auto _ : state) benchmark::DoNotOptimize(decodeWithTheGame(path));
    double game = 0, floor = 0;
    for (int round = 0; round < 5; ++round) {
        floor = std::max(floor, bestSpeed(decodeWithTheFloor, path));
        game = std::max(game, bestSpeed(decodeWithTheGame, path));
    }
    state.SetLabel(format.name);
    state.counters["x_realtime"] = game;
    state.counters["floor_x_realtime"] = floor;
    state.counters["x_floor"] = floor / game;  // how many times the floor's time the game takes
}
BENCHMARK(BM_DecodeFormat)->DenseRange(0, std::size(kFormats) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
