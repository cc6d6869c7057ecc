#pragma once

#include "InputSource.h"

class GameScene;

// A simple player: taps Z through the title, the track list (the sim's one track) and
// the result; in a fight it holds Z, stays under the boss and steps aside from the
// nearest bullet that comes at it.
class Bot : public InputSource {
public:
    void press(int frame, const Looper& looper) override;

private:
    void fight(const GameScene& game);

    bool zDown = false;
};
