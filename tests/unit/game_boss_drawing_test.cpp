#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "FightTestSupport.h"
#include "app/Pi.h"

using namespace platform;

namespace {
// The boss drawn at home over a black screen: its gauge runs clockwise from its right,
// and the mask block cuts a notch into the ring on its left.
class BossDrawingTest : public FightTest {
protected:
    EnemyManager enemies;
    Boss& boss = *enemies.getBoss();

    std::vector<std::uint32_t> drawn() {
        Window::clear();
        enemies.draw();
        auto pixels = screen();
        if (const char* folder = std::getenv("KESTRAVA_SHOTS")) {
            static int shot = 0;
            Graphics::savePng(std::string(folder) + "/boss" + std::to_string(shot++) + ".png",
                              pixels.data(), kWidth, kHeight);
        }
        return pixels;
    }
    // Brightness of the gauge around a point of the ring at `degrees` (clockwise from the right).
    int ringLight(const std::vector<std::uint32_t>& pixels, float degrees) const {
        const float a = degrees * kPi / 180.0f;
        const int cx = static_cast<int>(boss.getX() + std::cos(a) * 135.0f);
        const int cy = static_cast<int>(boss.getY() + std::sin(a) * 135.0f);
        int sum = 0;
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y) * kWidth + x];
                sum += redOf(p) + greenOf(p) + blueOf(p);
            }
        return sum / 49;
    }
};
}  // namespace

TEST_F(BossDrawingTest, GaugeShowsTheHpLeftClockwiseFromTheRight) {
    updateUntilFighting(boss);
    auto full = drawn();
    for (float degrees : {0.0f, 90.0f, 270.0f}) EXPECT_GT(ringLight(full, degrees), 60) << degrees;
    for (int i = 0; i < 500; ++i) boss.damage();
    auto half = drawn();
    EXPECT_GT(ringLight(half, 45.0f), 60);
    EXPECT_GT(ringLight(half, 135.0f), 60);
    EXPECT_LT(ringLight(half, 270.0f), ringLight(full, 270.0f) / 2) << "the top half is spent";
    beat(boss);
    auto none = drawn();
    EXPECT_LT(ringLight(none, 90.0f), 10) << "no ring and no dots at HP 0";
    const std::uint32_t centre = none[static_cast<std::size_t>(boss.getY()) * kWidth + 640];
    EXPECT_NE(centre & 0xFFFFFF, 0u) << "the boss itself is still drawn";
    EXPECT_FALSE(MaskScreen::isEnabled());
}

// Old blocks stay on the mask screen; the boss only shows its ring while it stands at home,
// so a stage change must leave exactly one notch, the present one.
TEST_F(BossDrawingTest, OneNotchOnTheRingsLeftInEveryStage) {
    for (int stage = 0; stage < 3; ++stage) {
        updateUntilFighting(boss);
        auto pixels = drawn();
        EXPECT_LT(ringLight(pixels, 180.0f), 10) << "stage " << stage << ": notch at the left";
        for (int degrees = 0; degrees < 360; degrees += 15) {
            if (degrees == 180) continue;
            EXPECT_GT(ringLight(pixels, static_cast<float>(degrees)), 60)
                << "stage " << stage << " at " << degrees;
        }
        EXPECT_FALSE(MaskScreen::isEnabled()) << "later drawing is unmasked";
        beat(boss);
        boss.update();
    }
}
