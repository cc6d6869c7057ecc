#include "app/GameScene.h"

GameScene::GameScene(IOnSceneChangedListener* listener, const Parameter& parameter)
    : AbstractScene(listener, parameter) {}

void GameScene::update() {}

void GameScene::draw() {}
