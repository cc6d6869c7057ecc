/*
 * Creates the boss horizontally centred, 100 above the window, and forwards updating and drawing
 * to it.
 */
#include "game/EnemyManager.h"

#include "app/ScreenSize.h"

EnemyManager::EnemyManager()
    : boss(std::make_shared<Boss>(static_cast<float>(kScreenWidth / 2), -100.0f)) {}

bool EnemyManager::update() {
    boss->update();
    return true;
}

void EnemyManager::draw() { boss->draw(); }
