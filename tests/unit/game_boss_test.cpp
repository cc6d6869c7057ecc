/*
 * Checks the boss through its cycle of flying home, waiting, fighting and starting the next stage.
 * Time passes only through update calls, so the tests count them exactly. Damage only lowers HP;
 * the following update notices the defeat, moves on the stage and picks the next pattern.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FightTestSupport.h"
#include "resource/Image.h"

using namespace platform;

namespace {
class BossTest : public FightTest {
protected:
    EnemyManager enemies;
    // Refers to the boss owned by the manager above, so the manager must be declared first.
    Boss& boss = *enemies.getBoss();

    // Fights the present stage to its end and runs the update that ends it.
    void clearStage() {
        updateUntilFighting(boss);
        beat(boss);
        boss.update();
    }
};
}  // namespace

TEST_F(BossTest, FliesHomeThenWaitsThenFights) {
    EXPECT_EQ(boss.getX(), 640.0f);
    EXPECT_EQ(boss.getY(), -100.0f);
    EXPECT_EQ(boss.getStage(), 0);
    EXPECT_EQ(boss.getState(), Boss::Waiting);
    enemies.update();
    EXPECT_EQ(boss.getY(), -100.0f);  // t = 0
    for (int i = 2; i <= 60; ++i) enemies.update();
    EXPECT_FALSE(boss.isMoving());
    EXPECT_EQ(boss.getX(), 640.0f);
    // The move slows towards y 200: at step 59 of 60 it is 300 x (1 - 1/3600) - 100 = 199.917.
    EXPECT_NEAR(boss.getY(), 199.917f, 1e-3);
    for (int i = 61; i <= 140; ++i) enemies.update();
    EXPECT_EQ(boss.getState(), Boss::Waiting);
    EXPECT_EQ(boss.getHp(), 0);
    enemies.update();
    EXPECT_EQ(boss.getState(), Boss::Fighting);
    EXPECT_EQ(boss.getHp(), 2000);
    EXPECT_EQ(boss.getHpMax(), 2000);
}

TEST_F(BossTest, DefeatStartsTheNextStageOnceFromWhereItStands) {
    updateUntilFighting(boss);
    // A hit takes 2 HP, so 998 hits leave 2000 - 1996 = 4.
    for (int i = 0; i < 998; ++i) boss.damage();
    EXPECT_EQ(boss.getHp(), 4);
    for (int i = 0; i < 3; ++i) boss.damage();  // three shots in the last frame
    // HP is not clamped at zero; the defeat has to be found with a test that accepts negative
    // values.
    EXPECT_EQ(boss.getHp(), -2);
    const float x = boss.getX();
    const float y = boss.getY();
    boss.update();
    EXPECT_EQ(boss.getStage(), 1);
    EXPECT_EQ(boss.getState(), Boss::Waiting);
    EXPECT_TRUE(boss.isMoving());
    EXPECT_EQ(boss.getX(), x);
    EXPECT_EQ(boss.getY(), y);
    // The update that found the defeat is the first of 140 waiting ones, so 139 remain.
    for (int i = 0; i < 139; ++i) boss.update();
    EXPECT_EQ(boss.getStage(), 1);
    EXPECT_EQ(boss.getState(), Boss::Waiting) << "the wait began with the defeat";
    boss.update();
    EXPECT_EQ(boss.getState(), Boss::Fighting);
    EXPECT_EQ(boss.getHp(), 2000);
}

TEST_F(BossTest, ShotsDuringTheWaitAreForgottenWhenTheFightStarts) {
    boss.damage();
    EXPECT_EQ(boss.getHp(), -2);
    updateUntilFighting(boss);
    EXPECT_EQ(boss.getStage(), 0);
    EXPECT_EQ(boss.getHp(), 2000);
}

TEST_F(BossTest, PatternChoicePerStage) {
    // Stage 0 always runs pattern 0; from stage 1 a draw of 0..2 picks among three routines.
    const int lowest[] = {0, 0, 0, 0, 1, 2, 3, 4, 4, 4};
    for (int r = 0; r <= 2; ++r) {
        Random::setSource([r](int n) {
            // The source gets the inclusive upper bound, 2 for a draw of 0 to 2.
            EXPECT_EQ(n, 2);
            return r;
        });
        EnemyManager fresh;
        Boss& b = *fresh.getBoss();
        EXPECT_EQ(b.getPattern(), 0);
        for (int stage = 1; stage <= 9; ++stage) {
            updateUntilFighting(b);
            beat(b);
            b.update();
            ASSERT_EQ(b.getStage(), stage);
            EXPECT_EQ(b.getPattern(), lowest[stage] + r) << "stage " << stage << ", draw " << r;
        }
        // From here a new draw would give 0, so for r of 1 or 2 a changed pattern would betray
        // one.
        Random::setSource([](int) { return 0; });
        updateUntilFighting(b);
        beat(b);
        b.update();
        EXPECT_EQ(b.getStage(), 10);
        EXPECT_EQ(b.getPattern(), lowest[9] + r) << "stage 10 keeps stage 9's routine";
    }
}

TEST_F(BossTest, HitRadiusIsHalfThePicturesSmallerSide) {
    int w = 0, h = 0;
    ASSERT_EQ(Graphics::getImageSize(Image::getInstance().getBoss(), &w, &h), 0);
    EXPECT_EQ(boss.getRange(), std::min(w, h) / 2);
    EXPECT_GT(boss.getRange(), 0);
}

TEST_F(BossTest, CopiesOfTheEnemyManagerShareTheBoss) {
    for (int i = 0; i < 30; ++i) enemies.update();
    EnemyManager copy = enemies;
    EXPECT_EQ(copy.getBoss()->getY(), boss.getY());
    copy.getBoss()->damage();
    EXPECT_EQ(boss.getHp(), -2);
    enemies.update();
    EXPECT_EQ(copy.getBoss()->getY(), boss.getY());
}
