#pragma once

#include <cstdint>

class GameScene;

// What recording and playback both read off a game to check one against the other.
class ReplayCheck {
public:
    static int stageOf(const GameScene& game);  // the boss's stages cleared
    static int livesOf(const GameScene& game);
    static std::uint64_t hashOf(const GameScene& game);
    // The stage a check after a frame belongs to: the one just cleared, or, when none was,
    // the one being played.
    static int checkedStage(int stageBefore, int stageAfter);
};
