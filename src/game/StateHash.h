#pragma once

#include <cstdint>

class Boss;
class Player;
class Shot;

// A fingerprint of a play at one moment: the boss (stage, phase, HP, position), the player
// (position, lives, invincibility) and every bullet of both groups (position, heading,
// speed). Two runs of a game agree on it only if they played alike down to the last bit.
class StateHash {
public:
    static std::uint64_t of(const Boss& boss, const Player& player, const Shot& bossBullets,
                            const Shot& playerShots);
};
