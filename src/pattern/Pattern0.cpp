#include "app/Pi.h"
#include "game/EnemyManager.h"
#include "pattern/Pattern.h"
#include "resource/ImageBullet.h"

// Aimed rings: every band fires the same ring of 30, 12 degrees apart, in its own colour.
void Pattern::pattern0(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                       const MusicManager& music) {
    const auto boss = enemies->getBoss();
    for (int k = 0; k < BAND_COUNT; ++k) {
        if (!bandFires(k, *enemyShot, music)) continue;
        const float aim = aimFromBoss(enemies, player);
        for (int j = 0; j < 30; ++j)
            create(enemyShot, k, boss->getX(), boss->getY(),
                   aim + static_cast<float>(j) * (2 * kPi / 30), 3, ImageBullet::Small, k,
                   Ordinary);
    }
}
