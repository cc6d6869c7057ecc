#include "game/EnemyManager.h"
#include "game/Shot.h"
#include "pattern/Pattern.h"

namespace {
constexpr int kHeavy = 0;
constexpr int kFragment = 1;
constexpr float kBurstDistance = 200;
}  // namespace

// Proximity bursts: heavy shots that break into a ring of six once they come within 200
// pixels of the player, the first fragment along the boss-to-player line.
void Pattern::pattern6(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                       const MusicManager& music) {
    const auto boss = enemies->getBoss();
    for (int k = 0; k < BAND_COUNT; ++k) {
        if (!bandFires(k, *enemyShot, music)) continue;
        const float aim = aimFromBoss(enemies, player);
        create(enemyShot, k, boss->getX(), boss->getY(),
               aim + randomSpread(k == 0 ? PI / 4 : PI / 2), 3, 10, k, kHeavy);
    }

    // Fragments appended here are visited too, but they never burst.
    Shot::BulletList& bullets = enemyShot->getBullets();
    for (auto it = bullets.begin(); it != bullets.end();) {
        if (it->getTag() != kHeavy || !(distanceToPlayer(*it, player) < kBurstDistance)) {
            ++it;
            continue;
        }
        const float aim = aimFromBoss(enemies, player);
        for (int n = 0; n < 6; ++n)
            create(enemyShot, it->getColor(), it->getX(), it->getY(),
                   aim + static_cast<float>(n) * (2 * PI / 6), 2, 0, 0, kFragment);
        it = bullets.erase(it);
    }
}
