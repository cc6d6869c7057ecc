#include "app/Pi.h"
#include "game/EnemyManager.h"
#include "pattern/Pattern.h"
#include "resource/ImageBullet.h"

// Scattered single shots, anywhere within 90 degrees of the aim; low bands fly fastest.
void Pattern::pattern3(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                       const MusicManager& music) {
    const auto boss = enemies->getBoss();
    for (int k = 0; k < BAND_COUNT; ++k) {
        if (!bandFires(k, *enemyShot, music)) continue;
        const float aim = aimFromBoss(enemies, player);
        create(enemyShot, k, boss->getX(), boss->getY(), aim + randomSpread(kPi / 2),
               static_cast<float>(5 - k), ImageBullet::Barrier, k, Ordinary);
    }
}
