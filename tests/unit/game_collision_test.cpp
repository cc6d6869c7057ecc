/*
 * Checks hit detection at two levels: Out::isHit on single bullets with hand-picked geometry, and
 * Out::judge on whole bullet lists with a player and a boss. The tests append straight to the
 * lists of the BulletManager, so no firing or moving interferes and bullets stay where they are
 * put. Tags tell afterwards which bullets judge removed.
 */
#include <gtest/gtest.h>

#include "FightTestSupport.h"
#include "app/Pi.h"
#include "game/BulletManager.h"
#include "game/Out.h"
#include "game/Player.h"

namespace {
class CollisionTest : public FightTest {
protected:
    Out judge;
    BulletManager bullets;
    Player player;
    EnemyManager enemies;

    Shot::BulletList& enemyBullets() { return bullets.getEnemyShot()->getBullets(); }
    Shot::BulletList& playerShots() { return bullets.getPlayerShot()->getBullets(); }
};
}  // namespace

TEST_F(CollisionTest, RadiiAreFloatProductsOfTheBaseRadii) {
    EXPECT_EQ(Out::BULLET_RANGE[0], 5.5f * 0.71f);
    EXPECT_EQ(Out::BULLET_RANGE[10], 13.8449993f);
    // The two literals are neighbouring floats. Decimal 13.845 rounds to the upper one, while the
    // float product lands one step lower, so this pair catches a table written as rounded
    // decimals.
    EXPECT_NE(Out::BULLET_RANGE[10], 13.8450003f);
    EXPECT_EQ(Out::BULLET_RANGE[11], 38.0f * 0.71f);
    EXPECT_EQ(Out::BULLET_RANGE[12], 2.8f * 0.71f);
}

TEST_F(CollisionTest, HitTestByDistanceSpeedAndDirection) {
    // Target at the origin with radius 1; a type 0 bullet then touches below 4.905 pixels.
    const float r = Out::BULLET_RANGE[0] + 1;
    // Angle -pi / 2 flies up, so the bullet at y -12 with speed 20 came from y 8. Both ends are
    // out of reach, but a probe one radius along, at about 3.1, touches. At exactly speed r no
    // path is probed: 4.95 is beyond 4.905 and misses, although the bullet started almost on the
    // target.
    const struct {
        const char* what;
        float x, y, angle, speed;
        bool hit;
    } cases[] = {
        {"4.9 away", 4.9f, 0, 0, 0, true},
        {"exactly r away", r, 0, 0, 0, false},
        {"exactly r below", 0, r, 0, 3, false},
        {"flew through at 20", 0, -12, -kPi / 2, 20, true},
        {"flew past at 20, 5 aside", 5, -12, -kPi / 2, 20, false},
        {"has not reached it yet", 0, 12, -kPi / 2, 20, false},
        {"flew through at exactly r: only the present place counts", 0, -4.95f, -kPi / 2, r, false},
        {"flew through just faster than r", 0, -4.95f, -kPi / 2, r + 0.01f, true},
    };
    for (const auto& c : cases) {
        Bullet bullet(c.x, c.y, c.angle, c.speed, 0, 0, 0);
        EXPECT_EQ(Out::isHit(bullet, 0, 0, 1), c.hit) << c.what;
    }
}

TEST_F(CollisionTest, SteppedTestProbesEvenlyFromLastFramesPlace) {
    // An odama (r 27.98 with the target) flying 100 a frame: probes at 0, r, 2r, 3r from last
    // frame's place (i < 100 / r), then its present place. The target sits just within reach
    // of the point `along` the path, so only a probe at that very point can touch it.
    const float r = Out::BULLET_RANGE[11] + 1;
    const struct {
        float along;
        bool hit;
    } cases[] = {{0, true},   {r, true},         {3 * r, true},
                 {100, true}, {2.5f * r, false}, {4 * r, false}};
    for (const auto& c : cases) {
        const float startY = 600;
        Bullet bullet(100, startY - 100, -kPi / 2, 100, 11, 0, 0);
        // Standing 0.05 inside the radius sideways leaves about 1.7 pixels of reach along the
        // path. At 2.5r the nearest probe is 14 pixels away, and 4r lies 12 pixels past the end of
        // the path, so both miss.
        EXPECT_EQ(Out::isHit(bullet, 100 + r - 0.05f, startY - c.along, 1), c.hit) << c.along / r;
    }
}

TEST_F(CollisionTest, OnlyTheFirstTouchingBossBulletCostsALife) {
    enemyBullets().emplace_back(500, 500, 0.0f, 0.0f, 0, 0, 1);
    enemyBullets().emplace_back(player.getX(), player.getY(), 0.0f, 0.0f, 0, 0, 2);
    enemyBullets().emplace_back(player.getX() + 1, player.getY(), 0.0f, 0.0f, 0, 0, 3);
    judge.judge(bullets, player, enemies);
    EXPECT_EQ(player.getLife(), 1);
    ASSERT_EQ(enemyBullets().size(), 2u);
    EXPECT_EQ(enemyBullets().front().getTag(), 1);
    EXPECT_EQ(enemyBullets().back().getTag(), 3);
    // Next frame the player is invincible: the bullet goes, the life stays.
    player.update();
    ASSERT_NE(player.getInvincible(), 0);
    enemyBullets().emplace_back(player.getX(), player.getY(), 0.0f, 0.0f, 0, 0, 4);
    judge.judge(bullets, player, enemies);
    EXPECT_EQ(player.getLife(), 1);
    EXPECT_EQ(enemyBullets().size(), 2u);
}

TEST_F(CollisionTest, EveryTouchingShotHitsTheBossInAnyState) {
    Boss& boss = *enemies.getBoss();
    for (int i = 0; i < 60; ++i) boss.update();  // home, still waiting
    ASSERT_EQ(boss.getState(), Boss::Waiting);
    const float x = boss.getX();
    const float y = boss.getY();
    playerShots().emplace_back(x, y + 10, -kPi / 2, 20.0f, 0, 0, 1);
    playerShots().emplace_back(x + 500, y, -kPi / 2, 20.0f, 0, 0, 2);
    playerShots().emplace_back(x - 30, y, -kPi / 2, 20.0f, 0, 0, 3);
    playerShots().emplace_back(x, y + boss.getRange() + 20, -kPi / 2, 20.0f, 0, 0, 4);
    playerShots().emplace_back(x + 30, y - 30, -kPi / 2, 20.0f, 0, 0, 5);
    judge.judge(bullets, player, enemies);
    // Shots 1, 3 and 5 touch and take 2 HP apiece from a boss at 0. Shot 2 is 500 pixels aside and
    // shot 4 is still short of the boss on its way up.
    EXPECT_EQ(boss.getHp(), -6);
    ASSERT_EQ(playerShots().size(), 2u);
    EXPECT_EQ(playerShots().front().getTag(), 2);
    EXPECT_EQ(playerShots().back().getTag(), 4);
    EXPECT_EQ(player.getLife(), 2);
}
