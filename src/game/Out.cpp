/*
 * Decides hits by comparing circles: the bullet type gives one radius, the target the other, and
 * the centres must be closer than their sum. It expects bullets to have moved already, because the
 * sweep for fast ones looks back along the flight. judge takes the player first, then the boss,
 * erasing bullets from the manager's own lists and passing hits on through hit and damage.
 */
#include "game/Out.h"

#include <cmath>

#include "app/Pi.h"
#include "game/Bullet.h"
#include "game/BulletManager.h"
#include "game/EnemyManager.h"
#include "game/Player.h"

namespace {
constexpr float kRangeScale = 0.71f;

float squaredDistance(float x, float y, float tx, float ty) {
    const float dx = x - tx;
    const float dy = y - ty;
    return dx * dx + dy * dy;
}
}  // namespace

// Products rounded to float, as the game has always used them.
const float Out::BULLET_RANGE[17] = {
    5.5f * kRangeScale, 4.0f * kRangeScale,  4.0f * kRangeScale,  5.0f * kRangeScale,
    4.5f * kRangeScale, 9.0f * kRangeScale,  10.0f * kRangeScale, 6.5f * kRangeScale,
    9.0f * kRangeScale, 11.0f * kRangeScale, 19.5f * kRangeScale, 38.0f * kRangeScale,
    2.8f * kRangeScale, 10.0f * kRangeScale, 5.0f * kRangeScale,  6.0f * kRangeScale,
    9.0f * kRangeScale,
};

bool Out::isHit(const Bullet& bullet, float targetX, float targetY, int targetRange) {
    // The type indexes the table directly, so it must lie in 0 to 16.
    const float r = BULLET_RANGE[bullet.getType()] + static_cast<float>(targetRange);
    const float speed = bullet.getSpeed();
    if (r < speed) {
        // It flew further than it can touch: probe the stretch from last frame's position.
        const float angle = bullet.getAngle();
        // Adding half a turn reverses the heading, which gives last frame's position as long as
        // the speed has not changed since the move.
        float px = bullet.getX() + std::cos(angle + kPi) * speed;
        float py = bullet.getY() + std::sin(angle + kPi) * speed;
        // With r = 5 and speed 20, i runs from 0 to 3 and probes 20, 15, 10 and 5 behind the
        // bullet; the final test covers its present position.
        for (int i = 0; static_cast<float>(i) < speed / r; ++i) {
            if (r * r > squaredDistance(px, py, targetX, targetY)) return true;
            px += std::cos(angle) * r;
            py += std::sin(angle) * r;
        }
    }
    return r * r > squaredDistance(bullet.getX(), bullet.getY(), targetX, targetY);
}

bool Out::judge(BulletManager& bullets, Player& player, EnemyManager& enemies) const {
    judgePlayer(bullets, player);
    judgeBoss(bullets, enemies);
    return true;
}

void Out::judgePlayer(BulletManager& bullets, Player& player) const {
    Shot::BulletList& list = bullets.getEnemyShot()->getBullets();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!isHit(*it, player.getX(), player.getY(), player.getRange())) continue;
        // An invincible player loses no life, but the bullet is used up all the same.
        if (player.getInvincible() == 0) player.hit();
        list.erase(it);
        return;
    }
}

void Out::judgeBoss(BulletManager& bullets, EnemyManager& enemies) const {
    Shot::BulletList& list = bullets.getPlayerShot()->getBullets();
    for (auto it = list.begin(); it != list.end();) {
        const auto boss = enemies.getBoss();
        if (isHit(*it, boss->getX(), boss->getY(), boss->getRange())) {
            boss->damage();
            // erase invalidates the iterator, so the pass goes on from the one it returns.
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}
