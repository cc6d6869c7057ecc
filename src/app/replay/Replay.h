#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Fps.h"
#include "music/SoundWave.h"

// One whole game as the game depended on it, enough to play it again exactly: the track
// (by file name and by a hash of its decoded audio), the random seed, what the game
// carried over from before its first frame, every frame's input and track position, and a
// fingerprint of the play at the end of each stage, and once a second, that playback must
// match.
struct Replay {
    // Raised whenever a change alters how a recorded game plays (its rules, random numbers,
    // analysis, what is checked) or what a file holds; then the replays in
    // tests/fixtures/replay/ are recorded again, since CTest plays every one of them.
    static constexpr std::uint32_t kFormatVersion = 1;
    static constexpr std::uint64_t kMaxFileBytes = 256ull << 20;
    // Ten days of play: beyond any game, and small enough to check a whole file at once.
    static constexpr int kMaxFrames = Fps::kFramesPerSecond * 60 * 60 * 24 * 10;
    // A check once a second, at each of the ten stages' ends and at the game's end, and room.
    static constexpr int maxChecks(int frames) { return frames / Fps::kFramesPerSecond + 16; }

    // Left over from the frames before the game: held-frame counts and the spectrum data.
    struct Start {
        std::array<std::int32_t, 256> keyPressing{};
        std::array<std::int32_t, 256> keyReleasing{};
        std::array<std::int32_t, 16> padCounts{};
        std::vector<float> spectrum = std::vector<float>(SoundWave::SPECTRUM_SIZE);
        std::vector<float> previousSpectrum = std::vector<float>(SoundWave::SPECTRUM_SIZE);
        std::vector<std::int32_t> riseCount = std::vector<std::int32_t>(SoundWave::SPECTRUM_SIZE);
    };
    // The play's fingerprint after `frame` (counted from 1), in stage `stage` (the one just
    // cleared, at a stage's end).
    struct StageCheck {
        int frame = 0;
        int stage = 0;
        std::uint64_t hash = 0;
    };

    std::string gameVersion;
    std::string trackName;  // a file name in the music folder, never a path
    std::uint64_t audioHash = 0;
    std::uint32_t seed = 0;
    Start start;
    int frameCount = 0;
    std::string frames;  // packed by ReplayFrameWriter
    std::vector<StageCheck> checks;

    std::string encode() const;
    // The replay in `bytes`, or nullopt with `reason` saying what is wrong ("it is empty").
    static std::optional<Replay> decode(std::string_view bytes, std::string& reason);
    // decode() of a file's bytes; the reason also says when it cannot be read.
    static std::optional<Replay> load(const std::string& path, std::string& reason);
    // Whether `name` can stand for a file in the music folder, and nothing else.
    static bool isPlainFileName(std::string_view name);
};
