#pragma once

#include <cstdint>

class GameScene;

// What recording and playback both read off a game to check one against the other, and
// when: once a second, at the end of each stage, and in the game's last frame.
class ReplayCheck {
public:
    static constexpr int kEveryFrames = 60;

    static int stageOf(const GameScene& game);  // the boss's stages cleared
    static int livesOf(const GameScene& game);
    static std::uint64_t hashOf(const GameScene& game);
    // The stage a check after a frame belongs to: the one just cleared, or, when none was,
    // the one being played.
    static int checkedStage(int stageBefore, int stageAfter);
    // Whether the play is checked after `frame` (counted from 1) of a game.
    static bool isDue(int frame, int stageBefore, int stageAfter, bool gameEnded);
};
