#pragma once

// The game scene's states, apart from the scene so that the result box, which moves the
// scene on, and the music manager, which stops on leaving, need not see the scene itself.
enum GameState : int {
    Playing = 0,
    ShowingResult = 1,
    Leaving = 2,
};

// Beating the boss this many times ends the game.
constexpr int kStageCount = 10;
