/*
 * Flattens the state of a play into 32-bit words and hashes their bytes. StateHash::of feeds in
 * the boss, the player and both bullet groups through the overloads of add, then digests the whole
 * sequence at once. The order of the calls is part of the result, so hashes compare only between
 * programs that add the same fields in the same order.
 */
#include "game/StateHash.h"

#include <bit>
#include <vector>

#include "game/Boss.h"
#include "game/Player.h"
#include "game/Shot.h"
#include "platform/system/Hasher.h"

namespace {

class Words {
public:
    void add(std::int32_t value) { words.push_back(static_cast<std::uint32_t>(value)); }
    // The bit pattern is taken, not the value, so 0.0f and -0.0f count as different.
    void add(float value) { words.push_back(std::bit_cast<std::uint32_t>(value)); }
    void add(const Shot& shot) {
        // The size goes first to mark where one group's bullets end.
        add(static_cast<std::int32_t>(shot.getBullets().size()));
        add(shot.getLevel());
        for (const Bullet& bullet : shot.getBullets()) {
            add(bullet.getX());
            add(bullet.getY());
            add(bullet.getAngle());
            add(bullet.getSpeed());
        }
    }
    std::uint64_t hash() const {
        platform::Hasher hasher;
        hasher.add(words.data(), words.size() * sizeof(std::uint32_t));
        return hasher.digest();
    }

private:
    std::vector<std::uint32_t> words;
};

}  // namespace

std::uint64_t StateHash::of(const Boss& boss, const Player& player, const Shot& bossBullets,
                            const Shot& playerShots) {
    Words words;
    words.add(boss.getStage());
    words.add(boss.getState());
    words.add(boss.getHp());
    words.add(boss.getX());
    words.add(boss.getY());
    words.add(player.getX());
    words.add(player.getY());
    words.add(player.getLife());
    words.add(player.getInvincible());
    words.add(bossBullets);
    words.add(playerShots);
    return words.hash();
}
