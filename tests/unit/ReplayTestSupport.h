#pragma once

#include <string>
#include <vector>

#include "app/replay/ByteReader.h"
#include "app/replay/Replay.h"
#include "app/replay/ReplayFrameWriter.h"
#include "platform/system/Hasher.h"

// A replay of these frames, checked at its last frame only, as a finished game writes it.
inline Replay replayOf(const std::vector<ReplayFrame>& frames) {
    Replay replay;
    replay.gameVersion = "0.1.0";
    replay.trackName = "03 Overdrive Bloom.mp3";
    replay.audioHash = 0x0123456789abcdefull;
    replay.seed = 7;
    replay.start.keyPressing[0x2C] = 5;
    replay.start.padCounts[5] = 5;
    replay.start.spectrum[100] = replay.start.spectrum[101] = 0.25f;
    replay.start.riseCount[100] = replay.start.riseCount[101] = 3;
    ReplayFrameWriter writer;
    for (const ReplayFrame& frame : frames) writer.add(frame);
    replay.frameCount = writer.count();
    replay.frames = writer.finish();
    replay.checks = {{replay.frameCount, 1, 0xfeedfacecafebeefull}};
    return replay;
}

// The replay file's fixed start: magic, format version, length, checksum.
constexpr std::size_t kReplayPrefix = 16 + 4 + 8 + 8;

// Where each of the four sections (header, start, frames, stage checks) begins.
inline std::vector<std::size_t> sectionOffsets(const std::string& file) {
    std::vector<std::size_t> offsets;
    std::size_t at = kReplayPrefix;
    for (int i = 0; i < 4; ++i) {
        offsets.push_back(at);
        ByteReader in(std::string_view(file).substr(at));
        const std::string_view block = in.block();
        at = static_cast<std::size_t>(block.data() + block.size() - file.data());
    }
    return offsets;
}

// The file with its length and checksum made right again after an edit of its body.
inline std::string resealed(std::string file) {
    const std::string body = file.substr(kReplayPrefix);
    const std::uint64_t length = file.size();
    const std::uint64_t checksum = platform::Hasher::of(body);
    for (int i = 0; i < 8; ++i) {
        file[20 + i] = static_cast<char>(length >> (8 * i));
        file[28 + i] = static_cast<char>(checksum >> (8 * i));
    }
    return file;
}
