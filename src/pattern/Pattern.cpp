/*
 * Holds what the numbered routines share: choosing one from the table, testing whether a band
 * fires, aiming, and adding bullets. fire() looks up the boss's pattern number and hands it to
 * run(). A routine such as pattern0 then asks bandFires() about each band and adds its bullets
 * through create(), which also counts them in BandTally.
 */
#include "pattern/Pattern.h"

#include <cmath>

#include "game/Bullet.h"
#include "game/EnemyManager.h"
#include "game/Player.h"
#include "game/Shot.h"
#include "music/MusicManager.h"
#include "pattern/BandTally.h"
#include "platform/system/Random.h"

void Pattern::fire(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                   const MusicManager& music) {
    // Read afresh each call, so a new stage switches routines in its first fighting frame.
    run(enemies->getBoss()->getPattern(), enemies, player, enemyShot, music);
}

void Pattern::run(int index, EnemyManager* enemies, const Player& player, Shot* enemyShot,
                  const MusicManager& music) {
    // The position in this table is the routine's number, so the entries must stay in the order
    // that RoutineNumber assumes.
    const Routine table[ROUTINE_COUNT] = {
        &Pattern::pattern0, &Pattern::pattern1, &Pattern::pattern2, &Pattern::pattern3,
        &Pattern::pattern4, &Pattern::pattern5, &Pattern::pattern6, &Pattern::pattern7,
        &Pattern::pattern8, &Pattern::pattern9,
    };
    (this->*table[index])(enemies, player, enemyShot, music);
}

bool Pattern::bandFires(int band, const Shot& enemyShot, const MusicManager& music) const {
    // At level 3 the trigger is 15 - 3 = 12. The test is for equality, so an entry that keeps
    // rising matches at a single analysis instead of firing at every later one too.
    const int trigger = BAND_RISE_BASE[band] - enemyShot.getLevel();
    const auto soundWave = music.getSoundWave();
    for (int i = bandFirst(band); i <= bandLast(band); ++i)
        if (soundWave->getRiseCount(i) == trigger) return true;
    return false;
}

float Pattern::aimFromBoss(EnemyManager* enemies, const Player& player) const {
    const auto boss = enemies->getBoss();
    return std::atan2(player.getY() - boss->getY(), player.getX() - boss->getX());
}

float Pattern::aimFromBullet(const Bullet& bullet, const Player& player) const {
    return std::atan2(player.getY() - bullet.getY(), player.getX() - bullet.getX());
}

float Pattern::randomSpread(float v) const {
    const int r = platform::Random::next(10000);
    // r = 0 gives -v and r = 5000 gives 0.
    return -v + (v * 2 * static_cast<float>(r)) / 10000;
}

float Pattern::distanceToPlayer(const Bullet& bullet, const Player& player) const {
    const float dx = bullet.getX() - player.getX();
    const float dy = bullet.getY() - player.getY();
    return std::pow(dx * dx + dy * dy, 0.5f);
}

void Pattern::create(Shot* enemyShot, int source, float x, float y, float angle, float speed,
                     int type, int color, int tag) {
    enemyShot->getBullets().emplace_back(x, y, angle, speed, type, color, tag);
    BandTally::add(source);
}
