#pragma once

#include <string>

#include "app/GameState.h"
#include "game/Task.h"

class EnemyManager;
class Player;

// The box shown over the frozen field when a game ends: the stage reached, praise for a
// cleared game, and a fading prompt; Fire leaves it.
class Result : public Task {
public:
    // The scene calls the overloads below instead.
    bool update() override { return true; }
    void draw() override {}

    // Once per result frame, before draw: Fire pressed in this frame sends `state` to Leaving.
    bool update(GameState& state);
    void draw(const EnemyManager& enemyManager, const Player& player) const;

    int getCount() const { return count; }

    // x at which `text` in the current font is centred on the screen.
    static int getCenterX(const std::string& text);
    // Opacity of the prompt in result frame `count` (before the platform clamps it).
    static int promptAlpha(int count);
    // "PERFECT！" or "CONGRATULATIONS！" for a cleared game, else empty.
    static std::string praise(int stage, int life);

private:
    int count = 0;
};
