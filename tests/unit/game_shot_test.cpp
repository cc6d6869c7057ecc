/*
 * Checks how a Shot group updates its bullets and sets its level from how many were fired. A level
 * step comes on the first update and then every 100 updates: fewer than 200 weighted bullets in
 * the period raise the level by one, 200 or more lower it. The remaining tests cover removal
 * during a pass, list behaviour under simultaneous append and erase, and the debug text.
 */
#include <gtest/gtest.h>

#include "FightTestSupport.h"
#include "game/Shot.h"

namespace {
class ShotTest : public FightTest {
protected:
    // Standing bullets in the middle of the window: they live until erased.
    static void append(Shot& shot, int count, int type = 0, int tag = 0) {
        for (int i = 0; i < count; ++i)
            shot.getBullets().emplace_back(640, 480, 0.0f, 0.0f, type, 0, tag);
    }
};
}  // namespace

TEST_F(ShotTest, FirstUpdateOfANewGroupTakesALevelStep) {
    Shot shot;
    shot.update();
    EXPECT_EQ(shot.getFrameCount(), 1);
    EXPECT_EQ(shot.getLevel(), 1);
    EXPECT_EQ(shot.getBulletCount(), 0);
}

TEST_F(ShotTest, LevelStepJudgesTheWeightedBulletsOfTheLastHundredUpdates) {
    // The weights add up as small + 2 * tama, so 1 and 99 give 199 and still raise the level,
    // while 100 tama alone give 200 and lower it.
    const struct {
        int small;
        int tama;
        int levelAfter;
    } cases[] = {
        {199, 0, 2},  // fewer than 200 raises
        {200, 0, 0},  // exactly 200 lowers
        {0, 100, 0},  // a tama counts twice
        {1, 99, 2},  {0, 0, 2},
    };
    for (const auto& c : cases) {
        Shot shot;
        shot.update();  // the first step: level 1
        append(shot, c.small);
        append(shot, c.tama, 10);
        // Together with the update above this makes 101, the update of the second step. The step
        // also resets the count, so it reads 0 afterwards.
        for (int i = 0; i < 100; ++i) shot.update();
        EXPECT_EQ(shot.getLevel(), c.levelAfter) << c.small << " small, " << c.tama << " tama";
        EXPECT_EQ(shot.getBulletCount(), 0);
    }
}

TEST_F(ShotTest, BulletsOfTheSteppingUpdateBelongToTheNextPeriod) {
    Shot shot;
    for (int i = 0; i < 101; ++i) {
        append(shot, 10);
        shot.update();
    }
    EXPECT_EQ(shot.getLevel(), 0);  // 1000 in the period: up to 1, then down
    // The step closes the period before the bullets of the same update are counted, so those 10
    // open the next one. A bullet counts once, not on every update it lives through.
    EXPECT_EQ(shot.getBulletCount(), 10);
    // Crowded periods go on lowering it, past 0.
    for (int i = 0; i < 200; ++i) {
        append(shot, 10);
        shot.update();
    }
    // Two more steps, at updates 201 and 301, take the level from 0 to -2.
    EXPECT_EQ(shot.getLevel(), -2);
}

TEST_F(ShotTest, PassErasesLeavingBulletsAndGoesOnWithTheNext) {
    Shot shot;
    // Outside the window but standing still: removed on the update that ends their grace.
    shot.getBullets().emplace_back(-100, 480, 0.0f, 0.0f, 0, 0, 1);
    shot.getBullets().emplace_back(640, 480, 0.0f, 0.0f, 0, 0, 2);
    shot.getBullets().emplace_back(1400, 480, 0.0f, 0.0f, 0, 0, 3);
    for (int i = 0; i < 59; ++i) shot.update();
    EXPECT_EQ(shot.getBullets().size(), 3u);
    shot.update();
    ASSERT_EQ(shot.getBullets().size(), 1u);
    EXPECT_EQ(shot.getBullets().front().getTag(), 2);
    // A count of 60 shows that erasing the bullet before it neither skipped this one nor updated
    // it twice.
    EXPECT_EQ(shot.getBullets().front().getCount(), 60);
}

TEST_F(ShotTest, BulletLeavingOnItsFirstMoveIsKeptAndCounted) {
    Shot shot;
    shot.update();
    // Moves about 27 right and 42 up, past the top bound, but a bullet in its first updates is not
    // removed for being outside.
    shot.getBullets().emplace_back(0, 0, -1.0f, 50.0f, 0, 0, 0);
    shot.update();
    EXPECT_EQ(shot.getBullets().size(), 1u);
    EXPECT_EQ(shot.getBulletCount(), 1);
}

TEST_F(ShotTest, ListKeepsBulletsReachableWhileAPassAppendsAndErases) {
    // What the pattern routines do: walk the list, append behind, erase the current one.
    Shot shot;
    append(shot, 3, 0, 1);
    int visited = 0;
    auto& bullets = shot.getBullets();
    for (auto it = bullets.begin(); it != bullets.end();) {
        ++visited;
        if (it->getTag() == 1) {
            // The iterator must stay valid across this append, and erase must return the next
            // element. A container that moves its elements when it grows would break the walk.
            bullets.emplace_back(it->getX(), it->getY(), 0.0f, 2.0f, 0, 0, 2);
            it = bullets.erase(it);
        } else {
            ++it;
        }
    }
    // Three originals and the three bullets appended during the walk, which the loop reaches
    // because end() is read anew on every turn.
    EXPECT_EQ(visited, 6);
    EXPECT_EQ(bullets.size(), 3u);
    for (const Bullet& bullet : bullets) EXPECT_EQ(bullet.getTag(), 2);
}

TEST_F(ShotTest, DebugLineShowsCountAndLevel) {
    Shot shot;
    shot.update();
    append(shot, 5);
    // The first update took the level step, so these 5 bullets are counted in the running period
    // and are still there to be shown.
    shot.update();
    shot.drawInfo();
    ASSERT_TRUE(platform::Text::hasFont());
    const auto pixels = screen();
    int white = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (rgbAt(pixels, x, y) == 0xFFFFFF) {
                ++white;
                EXPECT_GE(y, 20) << "the line starts at y 20";
            }
    EXPECT_GT(white, 20);
    EXPECT_EQ(shot.getBulletCount(), 5);
}
