#pragma once

#include <functional>
#include <memory>

#include "app/replay/Replay.h"
#include "app/replay/ReplayFrame.h"
#include "app/replay/ReplayFrameWriter.h"
#include "app/replay/ReplaySession.h"

// Records every game the Looper runs, frame by frame, and hands each finished one over
// when its result shows. A game left before its end (the window closed) is dropped, so is
// one whose track did not decode (there is no audio to tie it to), and one that outlasts
// the longest replay.
class ReplayRecorder : public ReplaySession {
public:
    struct Outcome {
        int stageReached = 0;  // the boss's stage when the game ended
        bool perfect = false;  // every stage cleared without losing a life
    };
    using Finished = std::function<void(const Replay&, const Outcome&)>;

    explicit ReplayRecorder(Finished finished);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    void gameStarted(const std::shared_ptr<GameScene>& game) override;
    void input(std::array<std::uint8_t, 256>& keys, int& padBits) override;
    void updated() override;

private:
    void finish(const GameScene& scene);

    Finished finished;
    std::weak_ptr<GameScene> game;
    Replay replay;
    ReplayFrameWriter frames;
    ReplayFrame frame;
    bool inFrame = false;
    int stageBefore = 0;
};
