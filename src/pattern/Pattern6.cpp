#include "app/Pi.h"
#include "game/EnemyManager.h"
#include "game/Shot.h"
#include "pattern/Pattern.h"
#include "resource/ImageBullet.h"

namespace {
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
               aim + randomSpread(k == 0 ? kPi / 4 : kPi / 2), 3, ImageBullet::Tama, k, Ordinary);
    }

    // Fragments appended here are visited too, but they never burst.
    Shot::BulletList& bullets = enemyShot->getBullets();
    for (auto it = bullets.begin(); it != bullets.end();) {
        if (it->getTag() != Ordinary || !(distanceToPlayer(*it, player) < kBurstDistance)) {
            ++it;
            continue;
        }
        const float aim = aimFromBoss(enemies, player);
        const int band = it->getColor();  // a heavy shot has its band's colour
        for (int n = 0; n < 6; ++n)
            create(enemyShot, band, it->getX(), it->getY(),
                   aim + static_cast<float>(n) * (2 * kPi / 6), 2, ImageBullet::Small, 0, Fragment);
        it = bullets.erase(it);
    }
}
