#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "HeadlessPlatform.h"
#include "TempFolder.h"
#include "platform/video/Graphics.h"
#include "platform/video/MaskScreen.h"

using platform::Graphics;
using platform::MaskScreen;

namespace {

class MaskLimitsTest : public HeadlessPlatformTest {
protected:
    TempFolder folder;
    void TearDown() override { MaskScreen::setEnabled(false); }
};

// A white mask placed where it sticks out past the int limits wrapped onto the screen
// and was written past the end of the mask screen. Wherever it lies wholly off screen,
// it must hide nothing.
TEST_F(MaskLimitsTest, MasksPlacedNearTheIntLimitsHideNothing) {
    ASSERT_EQ(MaskScreen::create(), 0);
    const int white = MaskScreen::loadMask(
        writeSolidPng((folder.path() / "white.png").string(), 40, 20, 0xFFFFFFFFu));
    ASSERT_GE(white, 0);
    const struct {
        int x, y;
    } places[] = {{INT_MAX - 1, 0},  {INT_MAX - 39, 100}, {0, INT_MAX - 1},      {INT_MAX, INT_MAX},
                  {INT_MIN, 0},      {0, INT_MIN},        {INT_MIN + 5, INT_MIN + 5},
                  {-40, 0},          {0, -20},            {kWidth, 0},           {0, kHeight}};
    for (const auto& place : places)
        EXPECT_EQ(MaskScreen::drawMask(place.x, place.y, white, platform::MaskCopyAll), 0)
            << place.x << "," << place.y;
    Graphics::fillRect(0, 0, kWidth, kHeight, 0xFF0000);
    const auto pixels = screen();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth) * kHeight);
    EXPECT_EQ(std::count_if(pixels.begin(), pixels.end(),
                            [](std::uint32_t argb) { return (argb & 0xFFFFFF) != 0xFF0000; }),
              0);
}

}  // namespace
