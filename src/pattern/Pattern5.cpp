#include <cmath>

#include "app/Pi.h"
#include "game/EnemyManager.h"
#include "game/Shot.h"
#include "pattern/Pattern.h"
#include "resource/ImageBullet.h"

// Swinging single shots: each band's aim sways up to a radian either side, with its own
// period in frames of the group's life.
void Pattern::pattern5(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                       const MusicManager& music) {
    const float periods[BAND_COUNT] = {180, 150, 120, 90, 90};
    const float frame = static_cast<float>(enemyShot->getFrameCount());
    const auto boss = enemies->getBoss();
    for (int k = 0; k < BAND_COUNT; ++k) {
        if (!bandFires(k, *enemyShot, music)) continue;
        const float aim = aimFromBoss(enemies, player);
        create(enemyShot, k, boss->getX(), boss->getY(),
               aim + std::sin((2 * kPi / periods[k]) * frame), 3, ImageBullet::Small, k, Ordinary);
    }
}
