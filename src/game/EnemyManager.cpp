#include "game/EnemyManager.h"

EnemyManager::EnemyManager() : boss(std::make_shared<Boss>(static_cast<float>(640), -100.0f)) {}

bool EnemyManager::update() {
    boss->update();
    return true;
}

void EnemyManager::draw() { boss->draw(); }
