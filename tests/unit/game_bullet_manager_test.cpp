/*
 * Runs BulletManager::updateShots frame by frame with simulated keys and reads back the two bullet
 * groups it owns. Player volleys are judged by where the shots stand and by the frame count of
 * their group; enemy bullets by whether their group moves, stays or is replaced as the boss goes
 * from waiting to fighting to beaten. The fixture's frame() advances neither player nor boss, so
 * tests step the boss themselves before calling it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FightTestSupport.h"
#include "app/Parameter.h"
#include "app/Pi.h"
#include "game/BulletManager.h"
#include "game/Player.h"
#include "music/MusicManager.h"

using namespace platform;

namespace {

class BulletManagerTest : public FightTest {
protected:
    BulletManager manager;
    EnemyManager enemies;
    Player player;
    MusicManager music{Parameter()};

    void frame() { manager.updateShots(enemies, player, music); }

    struct Point {
        float x, y;
    };
    std::vector<Point> playerShots() const {
        std::vector<Point> points;
        for (const Bullet& b : manager.getPlayerShot()->getBullets())
            points.push_back({b.getX(), b.getY()});
        return points;
    }
};
}  // namespace

// The player stands at 640, 768 throughout, since nothing updates it. The fast volley starts 10
// aside and 30 above, then 30 aside and 10 above; slow narrows this to 3 and 15, then 10 and 5.
// The table follows list order, so a changed firing order fails too.
TEST_F(BulletManagerTest, VolleyFormationsAroundThePlayer) {
    const struct {
        bool slow;
        std::vector<Point> beforeMove;
    } cases[] = {
        {false, {{630, 738}, {650, 738}, {610, 758}, {670, 758}}},
        {true, {{637, 753}, {643, 753}, {630, 763}, {650, 763}}},
    };
    for (const auto& c : cases) {
        BulletManager fresh;
        if (c.slow)
            holdKeys({KeyZ, KeyLeftShift});
        else
            holdKeys({KeyZ});
        fresh.updateShots(enemies, player, music);
        const auto& shots = fresh.getPlayerShot()->getBullets();
        ASSERT_EQ(shots.size(), 4u);
        size_t i = 0;
        for (const Bullet& shot : shots) {
            // Moved once, 20 pixels straight up, in the call that fired it.
            EXPECT_NEAR(shot.getX(), c.beforeMove[i].x, 1e-3) << "slow " << c.slow << " shot " << i;
            EXPECT_FLOAT_EQ(shot.getY(), c.beforeMove[i].y - 20)
                << "slow " << c.slow << " shot " << i;
            EXPECT_EQ(shot.getAngle(), kPi * -1.0f / 2.0f);
            EXPECT_EQ(shot.getSpeed(), 20.0f);
            EXPECT_EQ(shot.getType(), 0);
            ++i;
        }
        EXPECT_EQ(fresh.getPlayerShot()->getFrameCount(), 1);
    }
}

TEST_F(BulletManagerTest, VolleyOnEveryThirdFrameOfThePlayersGroup) {
    const int framesBeforeFire[] = {0, 1, 2, 3, 4, 6};
    for (int idle : framesBeforeFire) {
        BulletManager fresh;
        holdKeys({});
        for (int i = 0; i < idle; ++i) fresh.updateShots(enemies, player, music);
        holdKeys({KeyZ});
        fresh.updateShots(enemies, player, music);
        EXPECT_EQ(fresh.getPlayerShot()->getBullets().size(), idle % 3 == 0 ? 4u : 0u)
            << "frame count " << idle;
    }
    // Held: a volley on frames 0, 3, ..., 57; the oldest shots are still in their grace.
    BulletManager held;
    // Frames 0 to 58 hold 20 volleys of 4, which makes 80. The first shots have moved 59 times and
    // are far above the window, so a 60th call would start removing them and break the count.
    for (int i = 0; i < 59; ++i) held.updateShots(enemies, player, music);
    EXPECT_EQ(held.getPlayerShot()->getBullets().size(), 80u);
}

TEST_F(BulletManagerTest, BossBulletsMoveOnlyWhileTheBossFights) {
    auto enemyShot = manager.getEnemyShot();
    frame();
    EXPECT_EQ(manager.getEnemyShot(), enemyShot) << "empty group with the boss at HP 0 is kept";
    EXPECT_EQ(enemyShot->getFrameCount(), 0);
    EXPECT_EQ(enemyShot->getLevel(), 0);

    updateUntilFighting(*enemies.getBoss());
    // The arguments are x, y, angle, speed, type, colour and tag. Angle pi / 2 points down the
    // screen, so one update takes y from 480 to 483.
    enemyShot->getBullets().emplace_back(640, 480, kPi / 2, 3.0f, 0, 0, 0);
    frame();
    EXPECT_EQ(enemyShot->getFrameCount(), 1);
    EXPECT_EQ(enemyShot->getLevel(), 1);
    EXPECT_FLOAT_EQ(enemyShot->getBullets().front().getY(), 483.0f);
}

TEST_F(BulletManagerTest, DebugLineOnlyWhileTheBossFights) {
    ASSERT_TRUE(Text::hasFont());
    const auto lineLit = [this] {
        const auto pixels = screen();
        for (int y = 20; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if (rgbAt(pixels, x, y) == 0xFFFFFF) return true;
        return false;
    };
    frame();
    EXPECT_FALSE(lineLit());
    updateUntilFighting(*enemies.getBoss());
    frame();
    EXPECT_TRUE(lineLit());
}

TEST_F(BulletManagerTest, BeatenBossesBulletsAreDroppedWithTheirGroup) {
    Boss& boss = *enemies.getBoss();
    updateUntilFighting(boss);
    // This update lifts the old group to frame count 1 and level 1, so the zeros checked at the
    // end can only come from a new group that has not been updated yet.
    frame();
    auto old = manager.getEnemyShot();
    for (int i = 0; i < 50; ++i) old->getBullets().emplace_back(640, 480, 0.0f, 0.0f, 0, 0, 0);
    beat(boss);
    boss.damage();
    // HP is below zero here, so the swap is tested past the exact zero at which the boss counts as
    // beaten.
    ASSERT_EQ(boss.getHp(), -2);
    frame();
    ASSERT_NE(manager.getEnemyShot(), old);
    EXPECT_TRUE(manager.getEnemyShot()->getBullets().empty());
    EXPECT_EQ(manager.getEnemyShot()->getLevel(), 0);
    EXPECT_EQ(manager.getEnemyShot()->getFrameCount(), 0);
}
