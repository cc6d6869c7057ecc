#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "HeadlessPlatform.h"
#include "TempFolder.h"
#include "platform/video/Graphics.h"
#include "platform/video/Window.h"
#include "platform/video/measure/DrawingStats.h"
#include "platform/video/render/cpu/TurnedSprites.h"

using platform::DrawingStats;
using platform::Graphics;
using platform::TurnedSprites;

namespace {

class TurnedCopiesTest : public HeadlessPlatformTest {
protected:
    TempFolder folder;

    // An arrow: the same at no two angles, so every angle step has a copy of its own.
    int loadArrow(const char* name) {
        return Graphics::loadImage(
            writePng((folder.path() / name).string(), 12, 6, [](int x, int y) -> std::uint32_t {
                if (std::abs(y - 2.5) > 2.5 - x / 5.0) return 0;
                return 0xFF000000u | static_cast<std::uint32_t>(40 + x * 18) << 16 |
                       static_cast<std::uint32_t>(200 - y * 30) << 8 | 0x30u;
            }));
    }

    // Bullet i: its own angle step and sub-pixel phase, on a grid 15 pixels apart.
    static constexpr int kBullets = 3 * TurnedSprites::kNewPerFrame;
    static float xOf(int i) {
        return 20.0f + static_cast<float>(i % 40 * 15) + static_cast<float>(i / 256 % 2) * 0.5f;
    }
    static float yOf(int i) {
        return 20.0f + static_cast<float>(i / 40 * 15) + static_cast<float>(i / 512 % 2) * 0.5f;
    }
    static double angleOf(int i) {
        return (i % TurnedSprites::kAngles) * 2.0 * std::numbers::pi / TurnedSprites::kAngles;
    }

    // One frame of the first `count` bullets of `arrow` over grey; its pixels.
    std::vector<std::uint32_t> frame(int arrow, int count) {
        platform::Window::clear();
        Graphics::setBlendMode(platform::BlendNone, 0);
        Graphics::fillRect(0, 0, kWidth, kHeight, 0x404040);
        Graphics::setBlendMode(platform::BlendAlpha, 255);
        Graphics::setDrawFilter(platform::FilterBilinear);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(Graphics::drawRotatedImage(xOf(i), yOf(i), 1.0, angleOf(i), arrow, true), 0);
        std::vector<std::uint32_t> pixels = screen();
        platform::Window::present();
        return pixels;
    }
};

// Bullets by the thousand appearing in one frame, each needing a turned copy not made yet:
// that frame makes only a few of them, yet shows every bullet where it is; the copies
// come over the next frames, and then the frame is exactly the one drawn from copies made
// a few at a time.
TEST_F(TurnedCopiesTest, ABurstOfNewBulletsShowsAtOnceAndIsExactOnceItsCopiesAreMade) {
    const int burst = loadArrow("burst.png");
    const int gradual = loadArrow("gradual.png");
    ASSERT_GE(burst, 0);
    ASSERT_GE(gradual, 0);

    const std::size_t before = DrawingStats::turnedCopies();
    const std::vector<std::uint32_t> first = frame(burst, kBullets);
    // The picture's first copy is made whatever the count.
    EXPECT_LE(DrawingStats::turnedCopies() - before, TurnedSprites::kNewPerFrame + 1u);
    for (int i = 0; i < kBullets; ++i) {
        const auto x = static_cast<int>(xOf(i));
        const auto y = static_cast<int>(yOf(i));
        EXPECT_NE(rgbAt(first, x, y), 0x404040u) << "bullet " << i << " missing";
    }

    std::vector<std::uint32_t> settled;
    for (int pass = 0; pass < 4; ++pass) settled = frame(burst, kBullets);
    EXPECT_EQ(DrawingStats::turnedCopies() - before, static_cast<std::size_t>(kBullets));

    // The same pixels from a second picture whose copies were never short.
    for (int count = 1; count < kBullets; count += TurnedSprites::kNewPerFrame / 2)
        frame(gradual, count);
    const std::vector<std::uint32_t> exact = frame(gradual, kBullets);
    EXPECT_EQ(DrawingStats::turnedCopies() - before, 2u * kBullets);
    int differing = 0;
    for (std::size_t i = 0; i < exact.size(); ++i) differing += settled[i] != exact[i];
    EXPECT_EQ(differing, 0);
    // And the burst's first frame was not already that one: it was drawn from stand-ins.
    int approximated = 0;
    for (std::size_t i = 0; i < exact.size(); ++i) approximated += first[i] != exact[i];
    EXPECT_GT(approximated, 0);
}

}  // namespace
