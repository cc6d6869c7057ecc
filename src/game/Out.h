#pragma once

#include "game/Task.h"

class Bullet;
class BulletManager;
class EnemyManager;
class Player;

// The collision judge: boss bullets against the player, player shots against the boss.
class Out : public Task {
public:
    // Hit radius of each bullet type: a base radius times 0.71, in float.
    static const float BULLET_RANGE[17];

    Out() = default;

    bool update() override { return true; }
    void draw() override {}

    bool judge(BulletManager& bullets, Player& player, EnemyManager& enemies) const;
    // At most one boss bullet, the first touching in list order, per frame.
    void judgePlayer(BulletManager& bullets, Player& player) const;
    // Every touching shot hits.
    void judgeBoss(BulletManager& bullets, EnemyManager& enemies) const;

    // A bullet faster than the summed radii is also probed along the stretch it flew.
    static bool isHit(const Bullet& bullet, float targetX, float targetY, int targetRange);
};
