#pragma once

class Bullet;
class EnemyManager;
class MusicManager;
class Player;
class Shot;

// Turns the music into the boss's bullets: each frame of the fight, the routine the boss
// chose for its stage fires a burst for every frequency band whose rise counter reached
// the trigger value.
class Pattern {
public:
    static constexpr int BAND_COUNT = 5;
    static constexpr int BAND_SIZE = 3276;
    // One base per band; the trigger value is the base minus the group's level.
    static constexpr int BAND_RISE_BASE[BAND_COUNT] = {15, 15, 15, 15, 15};
    static constexpr int ROUTINE_COUNT = 10;

    static constexpr int bandFirst(int band) { return BAND_SIZE * band; }
    static constexpr int bandLast(int band) { return BAND_SIZE * band + BAND_SIZE - 1; }

    // Runs the routine of the boss's present pattern number.
    void fire(EnemyManager* enemies, const Player& player, Shot* enemyShot,
              const MusicManager& music);
    // Runs routine `index` (0..ROUTINE_COUNT-1) of the table.
    void run(int index, EnemyManager* enemies, const Player& player, Shot* enemyShot,
             const MusicManager& music);

    // Whether some entry of `band` has risen for exactly base - level analyses.
    bool bandFires(int band, const Shot& enemyShot, const MusicManager& music) const;

    float aimFromBoss(EnemyManager* enemies, const Player& player) const;
    float aimFromBullet(const Bullet& bullet, const Player& player) const;
    // Uniform over [-v, v] in 10001 steps.
    float randomSpread(float v) const;
    float distanceToPlayer(const Bullet& bullet, const Player& player) const;

private:
    static constexpr float PI = 3.1415927f;

    // Appends a new bullet to the group; `source` is the band whose burst caused it, or
    // BandTally::UNBANDED, for the simulator's figures only.
    static void create(Shot* enemyShot, int source, float x, float y, float angle, float speed,
                       int type, int color, int tag);

    using Routine = void (Pattern::*)(EnemyManager*, const Player&, Shot*, const MusicManager&);

    void pattern0(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                  const MusicManager& music);
    void pattern1(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                  const MusicManager& music);
    void pattern2(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                  const MusicManager& music);
    void pattern3(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                  const MusicManager& music);
    void pattern4(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                  const MusicManager& music);
    void pattern5(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                  const MusicManager& music);
    void pattern6(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                  const MusicManager& music);
    void pattern7(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                  const MusicManager& music);
    void pattern8(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                  const MusicManager& music);
    void pattern9(EnemyManager* enemies, const Player& player, Shot* enemyShot,
                  const MusicManager& music);
};
