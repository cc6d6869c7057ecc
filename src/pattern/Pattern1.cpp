/*
 * Fires seven bullets from the boss for each band that fires, spread symmetrically about the
 * direction to the player, with the spread and speed taken from the band's row in a table.
 */
#include <cmath>

#include "app/Pi.h"
#include "game/EnemyManager.h"
#include "pattern/Pattern.h"
#include "resource/ImageBullet.h"

// Seven-way sine fans: low bands narrow and fast, high bands wide and slow.
void Pattern::pattern1(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                       const MusicManager& music) {
    const struct {
        float divisor;
        float speed;
    } fans[BAND_COUNT] = {{450, 4}, {360, 3.5f}, {270, 3}, {180, 2.5f}, {90, 2}};
    const auto boss = enemies->getBoss();
    for (int k = 0; k < BAND_COUNT; ++k) {
        if (!bandFires(k, *enemyShot, music)) continue;
        const float aim = aimFromBoss(enemies, player);
        for (int j = -3; j <= 3; ++j) {
            // At divisor 450 neighbours are about 5 degrees apart and the outermost 15 off the
            // aim; at 90, about 25 and 75.
            const float offset =
                2 * kPi * std::sin((2 * kPi / fans[k].divisor) * static_cast<float>(j));
            create(enemyShot, k, boss->getX(), boss->getY(), aim + offset, fans[k].speed,
                   ImageBullet::Small, k, Ordinary);
        }
    }
}
