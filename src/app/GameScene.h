#pragma once

#include "app/AbstractScene.h"

// The play screen. Its game objects arrive with the boss fight; until then a
// chosen track leads to an empty screen.
class GameScene : public AbstractScene {
public:
    GameScene(IOnSceneChangedListener* listener, const Parameter& parameter);
    void update() override;
    void draw() override;
};
