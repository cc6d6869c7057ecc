#include "game/EnemyManager.h"
#include "game/Shot.h"
#include "pattern/BandTally.h"
#include "pattern/Pattern.h"

namespace {
constexpr int kLauncher = 10;
constexpr int kStream = 11;
constexpr int kBrakePeriod = 30;
constexpr int kLauncherLife = 20;
}  // namespace

// Emitters and streams: five emitters fan out below the boss and brake to a stop; then
// each band's trigger puts a launcher on its own emitter, which sends a glowing stream of
// 20 bullets at where the player stood.
void Pattern::pattern4(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                       const MusicManager& music) {
    const int frame = enemyShot->getFrameCount();
    Shot::BulletList& bullets = enemyShot->getBullets();

    if (frame == 0) {
        const auto boss = enemies->getBoss();
        for (int b = -2; b <= 2; ++b)
            create(enemyShot, BandTally::UNBANDED, boss->getX(), boss->getY(),
                   PI / 2 + static_cast<float>(b), 4.5f, 0, b + 2, b + 2);
    }

    // Includes the first frame, so the emitters fly at 4 from their first move.
    if (frame % kBrakePeriod == 0)
        for (Bullet& bullet : bullets)
            if (bullet.getTag() != kLauncher && bullet.getTag() != kStream &&
                bullet.getSpeed() >= 0)
                bullet.setSpeed(static_cast<int>(bullet.getSpeed() - 0.5f));

    for (int k = 0; k < BAND_COUNT; ++k) {
        if (!bandFires(k, *enemyShot, music)) continue;
        for (const Bullet& emitter : bullets) {
            if (emitter.getTag() != k || emitter.getSpeed() != 0) continue;
            create(enemyShot, k, emitter.getX(), emitter.getY(), aimFromBullet(emitter, player), 0,
                   0, k, kLauncher);
            break;
        }
    }

    // Bullets appended here are visited too; they are streams, which this pass leaves alone.
    for (auto it = bullets.begin(); it != bullets.end();) {
        if (it->getTag() != kLauncher) {
            ++it;
        } else if (it->getCount() >= kLauncherLife) {
            it = bullets.erase(it);
        } else {
            create(enemyShot, it->getColor(), it->getX(), it->getY(), it->getAngle(), 6, 0,
                   it->getColor(), kStream);
            ++it;
        }
    }

    for (Bullet& bullet : bullets)
        if (bullet.getTag() == kStream) bullet.setAdditive();
}
