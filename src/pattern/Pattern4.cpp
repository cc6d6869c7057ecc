#include "app/Pi.h"
#include "game/EnemyManager.h"
#include "game/Shot.h"
#include "pattern/BandTally.h"
#include "pattern/Pattern.h"
#include "resource/ImageBullet.h"

namespace {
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
        // One a radian apart, the middle band's straight down; each band's emitter has the
        // band as its colour and its tag.
        const auto boss = enemies->getBoss();
        for (int band = 0; band < BAND_COUNT; ++band)
            create(enemyShot, BandTally::UNBANDED, boss->getX(), boss->getY(),
                   kPi / 2 + static_cast<float>(band - 2), 4.5f, ImageBullet::Small, band, band);
    }

    // Includes the first frame, so the emitters fly at 4 from their first move.
    if (frame % kBrakePeriod == 0)
        for (Bullet& bullet : bullets)
            if (bullet.getTag() != Launcher && bullet.getTag() != Stream && bullet.getSpeed() >= 0)
                bullet.setSpeed(static_cast<int>(bullet.getSpeed() - 0.5f));

    for (int k = 0; k < BAND_COUNT; ++k) {
        if (!bandFires(k, *enemyShot, music)) continue;
        for (const Bullet& emitter : bullets) {
            if (emitter.getTag() != k || emitter.getSpeed() != 0) continue;
            create(enemyShot, k, emitter.getX(), emitter.getY(), aimFromBullet(emitter, player), 0,
                   ImageBullet::Small, k, Launcher);
            break;
        }
    }

    // Bullets appended here are visited too; they are streams, which this pass leaves alone.
    for (auto it = bullets.begin(); it != bullets.end();) {
        if (it->getTag() != Launcher) {
            ++it;
        } else if (it->getCount() >= kLauncherLife) {
            it = bullets.erase(it);
        } else {
            const int band = it->getColor();  // a launcher has its band's colour
            create(enemyShot, band, it->getX(), it->getY(), it->getAngle(), 6, ImageBullet::Small,
                   band, Stream);
            ++it;
        }
    }

    for (Bullet& bullet : bullets)
        if (bullet.getTag() == Stream) bullet.setAdditive();
}
