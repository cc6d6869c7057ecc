#pragma once

#include <memory>

#include "game/Shot.h"
#include "game/Task.h"

class EnemyManager;
class MusicManager;
class Player;

// Owns the player's shots and the boss's bullets and runs both groups each frame.
class BulletManager : public Task {
public:
    BulletManager();

    // The per-frame work is updateShots; this does nothing.
    bool update() override;
    void draw() override;

    std::shared_ptr<Shot> getPlayerShot() const { return playerShot; }
    std::shared_ptr<Shot> getEnemyShot() const { return enemyShot; }

    // Fires and moves the player's shots, lets the boss's pattern fire while it fights,
    // moves the boss's bullets, and drops them once the boss is beaten.
    bool updateShots(EnemyManager& enemies, const Player& player, const MusicManager& music);

    // One volley of four shots, on every third frame of `shot`.
    void fireWide(const Player& player, Shot& shot) const;
    void fireFocused(const Player& player, Shot& shot) const;

private:
    std::shared_ptr<Shot> playerShot;
    std::shared_ptr<Shot> enemyShot;
};
