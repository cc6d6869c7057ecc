#pragma once

#include "music/SoundWave.h"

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
    static constexpr int BAND_SIZE = SoundWave::SPECTRUM_SIZE / BAND_COUNT;
    // One base per band; the trigger value is the base minus the group's level.
    static constexpr int BAND_RISE_BASE[BAND_COUNT] = {15, 15, 15, 15, 15};
    static constexpr int ROUTINE_COUNT = 10;

    // The routines of the table by number; the boss picks one for each stage. Numbers 7 to
    // 9 are free slots that fire nothing.
    enum RoutineNumber : int {
        AimedRings = 0,
        SineFans = 1,
        HalfCircleFans = 2,
        ScatteredShots = 3,
        EmittersAndStreams = 4,
        SwingingShots = 5,
        ProximityBursts = 6,
    };

    // What a boss bullet is to the routine that made it, by its tag; nothing else reads
    // tags. The emitters of EmittersAndStreams are tagged with their band, 0 to 4.
    enum Tag : int {
        Ordinary = 0,   // and the heavy shot of ProximityBursts, which bursts
        Fragment = 1,   // ProximityBursts: a piece of a burst heavy shot
        Launcher = 10,  // EmittersAndStreams: sends a stream from a stopped emitter
        Stream = 11,    // EmittersAndStreams: a bullet of that stream
    };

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
