#include "app/Pi.h"
#include "game/EnemyManager.h"
#include "pattern/Pattern.h"
#include "resource/ImageBullet.h"

// Half-circle fans facing the player from the low bands, one heavy shot from each high band.
void Pattern::pattern2(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                       const MusicManager& music) {
    const struct {
        int count;
        float speed;
    } fans[3] = {{32, 4.5f}, {16, 4}, {8, 3.5f}};
    const auto boss = enemies->getBoss();
    for (int k = 0; k < BAND_COUNT; ++k) {
        if (!bandFires(k, *enemyShot, music)) continue;
        const float aim = aimFromBoss(enemies, player);
        if (k >= 3) {
            create(enemyShot, k, boss->getX(), boss->getY(), aim, 3, ImageBullet::Tama, k,
                   Ordinary);
            continue;
        }
        const int n = fans[k].count;
        // No bullet on the aim line: the two middle ones are half a step to either side.
        const float step = kPi / static_cast<float>(n);
        for (int j = -n / 2; j <= n / 2 - 1; ++j)
            create(enemyShot, k, boss->getX(), boss->getY(),
                   aim + step * static_cast<float>(j) + step / 2, fans[k].speed, ImageBullet::Small,
                   k, Ordinary);
    }
}
