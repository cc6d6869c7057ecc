#pragma once

#include <array>
#include <cstdint>
#include <memory>

class AbstractScene;
class GameScene;
class Looper;

// Watches the frames of games from inside the Looper: a recorder notes what each game read,
// a player hands a game what a recording holds instead of what the devices say.
class ReplaySession {
public:
    virtual ~ReplaySession() = default;
    // The Looper took the session on, before its first frame.
    virtual void attached(Looper&) {}
    // A game scene was just made; its first update comes in the next frame.
    virtual void gameStarted(const std::shared_ptr<GameScene>& game) = 0;
    // The devices as read for this frame, before the scene on top updates; may replace them.
    virtual void input(std::array<std::uint8_t, 256>& keys, int& padBits) = 0;
    // After the update of the scene on top.
    virtual void updated() = 0;
    // True once the main loop should end.
    virtual bool isOver() const { return false; }
    // Before each update of a frame, with the updates it already ran: whether to run one
    // more before the frame is drawn. One a frame unless a viewer pauses or runs faster.
    virtual bool wantsUpdate(int done) { return done == 0; }
    // After the frame's scene was drawn: what the session shows over it.
    virtual void drawOver() {}
};
