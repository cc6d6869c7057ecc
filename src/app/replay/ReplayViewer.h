#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/replay/ReplayPlayer.h"
#include "app/replay/ReplaySession.h"

// A replay watched in the window: Space pauses and resumes, Right (or a pad's shoulder)
// cycles 1x, 2x, 4x and 8x (several game frames a shown frame), Page Down runs on to the
// start of the next stage, and a line at the top right shows the replay's time, stage and
// speed. The track is heard only at 1x, from where the game is. Every game frame still
// runs through `player`, so its checks see all of them at any speed.
class ReplayViewer : public ReplaySession {
public:
    static constexpr int kSpeeds[] = {1, 2, 4, 8};
    // Most frames Page Down runs in one shown frame, so the window stays responsive.
    static constexpr int kSkipFramesPerShown = 1200;

    explicit ReplayViewer(ReplayPlayer& player) : player(player) {}

    void attached(Looper& looper) override { player.attached(looper); }
    void gameStarted(const std::shared_ptr<GameScene>& game) override;
    void input(std::array<std::uint8_t, 256>& keys, int& padBits) override {
        player.input(keys, padBits);
    }
    void updated() override { player.updated(); }
    bool isOver() const override { return player.isOver(); }
    bool wantsUpdate(int done) override;
    void drawOver() override;

    int speed() const { return kSpeeds[speedIndex]; }
    bool isPaused() const { return paused; }
    bool isSkipping() const { return skipping; }
    // "1:02.5  stage 3  4x", or "… paused".
    std::string overlay() const;

private:
    // The viewer's keys, read once a shown frame: what went down since the last.
    void readControls();
    int stage() const;
    // The track only at 1x, while the game plays it, from where the game is.
    void followSound();

    ReplayPlayer& player;
    std::weak_ptr<GameScene> game;
    std::array<bool, 3> wasDown{};  // Space, Right or shoulder, Page Down
    std::size_t speedIndex = 0;
    bool paused = false;
    bool skipping = false;
    int skipFrom = 0;  // the stage Page Down leaves
    bool soundHeld = false;
};
