/*
 * Runs the two bullet groups of a play. In updateShots the player's volley is added first and
 * moved in the same call; then, while the boss fights, its pattern adds bullets that are moved at
 * once as well. Both fire methods go through fireVolley, which takes the frame counter of the
 * group it fills as its clock.
 */
#include "game/BulletManager.h"

#include "app/Pad.h"
#include "app/PadInput.h"
#include "app/Pi.h"
#include "game/EnemyManager.h"
#include "game/Player.h"
#include "music/MusicManager.h"
#include "pattern/Pattern.h"
#include "resource/ImageBullet.h"

namespace {
constexpr int kVolleyPeriod = 3;
constexpr int kShotSpeed = 20;

struct Offset {
    int x;
    int y;
};
constexpr Offset kWide[4] = {{-10, -30}, {10, -30}, {-30, -10}, {30, -10}};
// Drawn in towards the player: x a third, y a half, truncated.
constexpr Offset kFocused[4] = {
    {-10 / 3, -30 / 2}, {10 / 3, -30 / 2}, {-30 / 3, -10 / 2}, {30 / 3, -10 / 2}};

void fireVolley(const Player& player, Shot& shot, const Offset (&offsets)[4]) {
    // updateShots advances the player's counter whether or not fire is held, so volleys leave on
    // counts 0, 3, 6; a press at count 4 waits until 6.
    if (shot.getFrameCount() % kVolleyPeriod != 0) return;
    // Screen y grows downwards, so minus a quarter turn points up.
    const float up = kPi * -1.0f / 2.0f;
    for (const Offset& offset : offsets)
        shot.getBullets().emplace_back(player.getX() + static_cast<float>(offset.x),
                                       player.getY() + static_cast<float>(offset.y), up,
                                       static_cast<float>(kShotSpeed), ImageBullet::Small, 0, 0);
}
}  // namespace

BulletManager::BulletManager()
    : playerShot(std::make_shared<Shot>()), enemyShot(std::make_shared<Shot>()) {}

bool BulletManager::update() { return true; }

void BulletManager::draw() {
    playerShot->draw();
    enemyShot->draw();
}

bool BulletManager::updateShots(EnemyManager& enemies, const Player& player,
                                const MusicManager& music) {
    const Pad& pad = Pad::getInstance();
    if (pad.get(Fire) > 0) {
        if (pad.get(Slow) != 0)
            fireFocused(player, *playerShot);
        else
            fireWide(player, *playerShot);
    }
    playerShot->update();

    // In other states the boss's bullets stand still, though draw still shows them.
    if (enemies.getBoss()->getState() == Boss::Fighting) {
        Pattern().fire(&enemies, player, enemyShot.get(), music);
        enemyShot->update();
        enemyShot->drawInfo();
    }

    // A beaten boss's bullets go with it; the new group starts its counters afresh.
    if (enemies.getBoss()->getHp() <= 0 && !enemyShot->getBullets().empty())
        enemyShot = std::make_shared<Shot>();
    return true;
}

void BulletManager::fireWide(const Player& player, Shot& shot) const {
    fireVolley(player, shot, kWide);
}

void BulletManager::fireFocused(const Player& player, Shot& shot) const {
    // Integer division makes these offsets (-3, -15), (3, -15), (-10, -5) and (10, -5).
    fireVolley(player, shot, kFocused);
}
