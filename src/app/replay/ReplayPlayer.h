#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/replay/Replay.h"
#include "app/replay/ReplayFrame.h"
#include "app/replay/ReplayFrameReader.h"
#include "app/replay/ReplaySession.h"

// Plays a recorded game again: the game starts from what the recording carried over, reads
// the recorded keys, joypad and track positions instead of the devices', and is checked
// against the recording's fingerprint at the end of each stage. Music must list the
// recording's track as its track 0.
class ReplayPlayer : public ReplaySession {
public:
    // `holdFrames`: how long the result stays once the recording has run out; the Fire
    // input leaves it earlier, as in a game.
    ReplayPlayer(Replay replay, int holdFrames);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Starts the recorded game in place of whatever the Looper shows.
    void attached(Looper& looper) override;
    void gameStarted(const std::shared_ptr<GameScene>& game) override;
    void input(std::array<std::uint8_t, 256>& keys, int& padBits) override;
    void updated() override;
    bool isOver() const override;

    // The recording has run out, or the game stopped following it.
    bool hasEnded() const { return ended; }
    bool matches() const { return !mismatch; }
    // Recorded frames played so far.
    int framesPlayed() const { return played; }
    // The last track position the game analysed, and after which frame; frame 0 before any.
    struct Heard {
        int frame = 0;
        std::int64_t position = 0;
    };
    Heard lastHeard() const { return heard; }
    // One line: whether the game matched the recording, or the stage where it first did not.
    std::string verdict() const;

private:
    struct Mismatch {
        int stage;
        int frame;
    };
    void differ(int stage);

    Replay replay;
    int holdFrames;
    ReplayFrameReader reader;
    ReplayFrame frame;
    std::weak_ptr<GameScene> game;
    bool inFrame = false;
    bool positionUsed = false;
    bool ended = false;
    int played = 0;
    Heard heard;
    int held = 0;
    int stageBefore = 0;
    std::size_t nextCheck = 0;
    int checksMatched = 0;
    std::optional<Mismatch> mismatch;
};
