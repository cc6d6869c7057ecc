#include <gtest/gtest.h>

#include <cmath>

#include "FightTestSupport.h"
#include "app/Pi.h"
#include "game/Bullet.h"

using platform::Graphics;

namespace {
class BulletTest : public FightTest {};

// Updates until the bullet asks to be removed or `limit` updates have passed.
int updatesAlive(Bullet& bullet, int limit) {
    for (int i = 1; i <= limit; ++i)
        if (!bullet.update()) return i - 1;
    return limit;
}
}  // namespace

TEST_F(BulletTest, LeavesOnlyAfterItsGraceUpdatesAndPastItsWidenedBounds) {
    Bullet falling(640, -500, kPi / 2, 3, 0, 0, 0);
    for (int i = 0; i < 59; ++i) ASSERT_TRUE(falling.update()) << i;
    EXPECT_FLOAT_EQ(falling.getY(), -323.0f);
    EXPECT_FALSE(falling.update());
    EXPECT_FLOAT_EQ(falling.getY(), -320.0f);
    EXPECT_EQ(falling.getCount(), 60);
}

TEST_F(BulletTest, SurvivalBoundsAreTheWindowWidenedByTruncatedHalfCells) {
    // Standing bullets, so the position tested is the one given; 60 updates end the grace.
    const struct {
        int type;
        float x, y;
        bool survives;
    } cases[] = {
        {3, 640, 975.0f, true},                           // kome 18x31: half height 15
        {3, 640, 975.1f, false},  {3, -9.0f, 480, true},  // half width 9
        {3, -9.01f, 480, false},  {3, 1289.0f, 480, true},
        {3, 1289.1f, 480, false}, {9, 640, -28.0f, true},    // ame 30x57: 57 / 2 truncates to 28
        {9, 640, -28.5f, false},  {12, 1286.0f, 480, true},  // laser 12x240
        {12, 640, 1080.0f, true}, {12, 640, 1080.5f, false},
        {0, -8.0f, -8.0f, true},  // small 16x16, corner exactly on both bounds
        {0, 1288.5f, 480, false},
    };
    for (const auto& c : cases) {
        Bullet bullet(c.x, c.y, 0.0f, 0.0f, c.type, 0, 0);
        EXPECT_EQ(updatesAlive(bullet, 200), c.survives ? 200 : 59)
            << "type " << c.type << " at " << c.x << "," << c.y;
    }
}

TEST_F(BulletTest, MovesAlongItsAngleAndKeepsItsIntegerSpeed) {
    const struct {
        float angle;
        float dx, dy;
    } cases[] = {{0.0f, 3, 0}, {kPi / 2, 0, 3}, {-kPi / 2, 0, -3}, {kPi, -3, 0}};
    for (const auto& c : cases) {
        Bullet bullet(640, 480, c.angle, 3, 0, 0, 0);
        bullet.update();
        EXPECT_NEAR(bullet.getX(), 640 + c.dx, 1e-4) << c.angle;
        EXPECT_NEAR(bullet.getY(), 480 + c.dy, 1e-4) << c.angle;
    }
    Bullet braking(640, 480, 0.0f, 3.5f, 0, 0, 0);
    braking.setSpeed(2);
    EXPECT_EQ(braking.getSpeed(), 2.0f);
}

TEST_F(BulletTest, StandingBulletInsideNeverLeavesByItself) {
    Bullet standing(100, 100, 1.0f, 0.0f, 11, 7, 3);
    EXPECT_EQ(updatesAlive(standing, 5000), 5000);
    EXPECT_EQ(standing.getTag(), 3);
    EXPECT_EQ(standing.getColor(), 7);
}

// Extent of the non-black pixels around (cx, cy) along a row and a column.
static void litExtent(const std::vector<std::uint32_t>& pixels, int cx, int cy, int* across,
                      int* down) {
    *across = 0;
    *down = 0;
    for (int d = -60; d <= 60; ++d) {
        if (rgbAt(pixels, cx + d, cy) != 0) ++*across;
        if (rgbAt(pixels, cx, cy + d) != 0) ++*down;
    }
}

TEST_F(BulletTest, TallBulletIsDrawnLyingAlongItsPath) {
    // kome is 18 across and 31 down in its cell; flying right it lies across the screen.
    Bullet right(400, 480, 0.0f, 0.0f, 3, 1, 0);
    Bullet down(800, 480, kPi / 2, 0.0f, 3, 1, 0);
    right.draw();
    down.draw();
    const auto pixels = screen();
    int across = 0, tall = 0;
    litExtent(pixels, 400, 480, &across, &tall);
    EXPECT_GT(across, tall + 6) << "flying right";
    litExtent(pixels, 800, 480, &across, &tall);
    EXPECT_GT(tall, across + 6) << "flying down";
}

TEST_F(BulletTest, AdditiveBulletAddsToWhatIsBelowAndLeavesBlendingOff) {
    // The same bullet drawn over black and over dark red: added light keeps the red below,
    // plain drawing of an opaque picture hides it.
    const auto drawOver = [this](platform::Color background, bool additive) {
        Graphics::fillRect(0, 0, kWidth, kHeight, background);
        Bullet bullet(640, 480, 0.0f, 0.0f, 6, 4, 0);
        if (additive) bullet.setAdditive();
        bullet.draw();
        return pixelAt(648, 480);  // opaque light blue, red well below full
    };
    const int plainGain = redOf(drawOver(0x400000, false)) - redOf(drawOver(0, false));
    const int addedGain = redOf(drawOver(0x400000, true)) - redOf(drawOver(0, true));
    EXPECT_LT(plainGain, 0x10);
    EXPECT_GE(addedGain, 0x3F);
    // A plain fill afterwards replaces the pixels: the blend mode is back to none.
    Graphics::fillRect(630, 470, 650, 490, 0x000010);
    EXPECT_EQ(pixelAt(640, 480) & 0xFFFFFF, 0x000010u);
}

TEST_F(BulletTest, ImpossibleTypeOrColourEndsTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto fatal = [](auto make) {
        platform::Window::closeAfterPresents(1);
        make();
    };
    EXPECT_EXIT(fatal([] { Bullet bullet(0, 0, 0.0f, 1.0f, 17, 0, 0); }),
                ::testing::ExitedWithCode(99), "wh_t");
    EXPECT_EXIT(fatal([] { Bullet(0, 0, 0.0f, 1.0f, 0, 8, 0).draw(); }),
                ::testing::ExitedWithCode(99), "ImageBullet::get");
}
