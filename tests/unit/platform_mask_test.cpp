/*
 * Draws solid colours through the mask screen and reads pixels back to check which points the mask
 * held back. The fixture creates an empty mask and paints the screen blue; a test then places 40 x
 * 20 PNG masks and fills with red, so blue left over marks what was protected. Order matters,
 * since a mask acts on drawing done after it is placed, not on what is already there. The mask
 * screen is shared static state, so it is switched off after each test. The tests run on each
 * drawing back end, and the transfer modes are checked from a table of cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "HeadlessPlatform.h"
#include "TempFolder.h"
#include "platform/video/Graphics.h"
#include "platform/video/MaskScreen.h"
#include "platform/video/Window.h"

using platform::Graphics;
using platform::MaskScreen;

namespace {

// Mask pixels are ARGB and carry an opacity byte because opacity counts towards the mask value;
// the drawing colours below are plain RGB.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr platform::Color kRed = 0xFF0000;
constexpr platform::Color kBlue = 0x0000FF;

// A 40 x 20 block of mask placed at (100, 100); the tests fill the screen blue,
// then red through the mask, and look at what each point shows.
class MaskFixture : public HeadlessPlatformTest {
protected:
    TempFolder folder;

    // The blue fill comes after the mask is created and reaches the whole screen, because a new
    // mask hides nothing.
    void SetUp() override {
        HeadlessPlatformTest::SetUp();
        // An assertion that fails in the base SetUp returns only from that function, so this one
        // has to stop by itself.
        if (notSetUp()) return;
        ASSERT_EQ(MaskScreen::create(), 0);
        ASSERT_TRUE(MaskScreen::isEnabled());
        Graphics::fillRect(0, 0, kWidth, kHeight, kBlue);
    }
    void TearDown() override { MaskScreen::setEnabled(false); }

    // The pixel function gets each point's x and y and returns its ARGB value. The check is a
    // non-fatal EXPECT because gtest's ASSERT macros need a void function; after a failure the bad
    // handle is still returned.
    int loadMask(const std::string& name, const std::function<std::uint32_t(int, int)>& pixel) {
        const int handle =
            MaskScreen::loadMask(writePng((folder.path() / name).string(), 40, 20, pixel));
        EXPECT_GE(handle, 0);
        return handle;
    }
    int solidMask(const std::string& name, std::uint32_t argb) {
        return loadMask(name, [argb](int, int) { return argb; });
    }
    void fillRed() { Graphics::fillRect(0, 0, kWidth, kHeight, kRed); }
};
class MaskTest : public OnEveryBackEnd<MaskFixture> {};
KESTRAVA_ON_EVERY_BACK_END(MaskTest);

TEST_P(MaskTest, UntouchedMaskHidesNothing) {
    fillRed();
    const auto pixels = screen();
    for (int y : {0, 110, 959})
        for (int x : {0, 120, 1279}) EXPECT_EQ(rgbAt(pixels, x, y), kRed) << x << "," << y;
}

// The black mask lands on the lower half of the white one and replaces it there, so white is left
// only in rows 100 to 109. The points checked are the corners of that strip and its nearest
// neighbours outside.
TEST_P(MaskTest, WhiteBlocksAndBlackLetsThrough) {
    ASSERT_EQ(MaskScreen::drawMask(100, 100, solidMask("white.png", kWhite), platform::MaskCopyAll),
              0);
    ASSERT_EQ(MaskScreen::drawMask(100, 110, solidMask("black.png", kBlack), platform::MaskCopyAll),
              0);
    fillRed();
    // Additive drawing is held back the same way.
    Graphics::setBlendMode(platform::BlendAdd, 255);
    Graphics::fillRect(0, 0, kWidth, kHeight, 0x00FF00);
    const auto pixels = screen();
    EXPECT_EQ(rgbAt(pixels, 100, 100), kBlue);
    EXPECT_EQ(rgbAt(pixels, 139, 109), kBlue);
    // Red with green added gives yellow, which shows that both fills got through here.
    EXPECT_EQ(rgbAt(pixels, 100, 110), 0xFFFF00u) << "black part of the mask";
    EXPECT_EQ(rgbAt(pixels, 140, 100), 0xFFFF00u);
    EXPECT_EQ(rgbAt(pixels, 99, 105), 0xFFFF00u);
}

// Grey 0x80 is 128 of 255, so about half of the new colour is held back: red comes to 255 - 128 =
// 127 and the blue beneath keeps 128. White with zero opacity has mask value 0 and blocks nothing.
TEST_P(MaskTest, MaskValueIsBrightnessTimesOpacity) {
    const int grey = solidMask("grey.png", 0xFF808080u);
    const int clearWhite = solidMask("clear.png", 0x00FFFFFFu);
    MaskScreen::drawMask(100, 100, grey, platform::MaskCopyAll);
    MaskScreen::drawMask(300, 100, clearWhite, platform::MaskCopyAll);
    fillRed();
    const auto pixels = screen();
    // Half let through: half red over the blue kept underneath.
    EXPECT_NEAR(redOf(pixels[110 * kWidth + 110]), 127, 3);
    EXPECT_NEAR(blueOf(pixels[110 * kWidth + 110]), 128, 3);
    EXPECT_EQ(rgbAt(pixels, 310, 110), kRed) << "transparent white lets through";
}

// One transfer mode over one kind of existing mask, with the outcome expected for each half of the
// new mask.
struct TransferCase {
    const char* name;
    int transfer;
    std::uint32_t underneath;  // mask already on the screen
    bool leftBlocked;          // the new mask is white on the left half, black on the right
    bool rightBlocked;
};

// gtest finds this by overload and shows the case's name in its messages instead of raw bytes.
void PrintTo(const TransferCase& c, std::ostream* out) { *out << c.name; }

class MaskTransferTest : public OnEveryBackEndWith<MaskFixture, TransferCase> {};

TEST_P(MaskTransferTest, SkipsThePixelsItShould) {
    const TransferCase& c = theCase();
    MaskScreen::drawMask(100, 100, solidMask("under.png", c.underneath), platform::MaskCopyAll);
    const int halves = loadMask("halves.png", [](int x, int) { return x < 20 ? kWhite : kBlack; });
    ASSERT_EQ(MaskScreen::drawMask(100, 100, halves, c.transfer), 0);
    fillRed();
    const auto pixels = screen();
    // Column 5 of the mask lies in its white half and column 35 in its black half, both well away
    // from the seam at column 20.
    EXPECT_EQ(rgbAt(pixels, 105, 110), c.leftBlocked ? kBlue : kRed);
    EXPECT_EQ(rgbAt(pixels, 135, 110), c.rightBlocked ? kBlue : kRed);
}

// A skipped pixel keeps the mask that was underneath. With skipBlackOverWhite the white left half
// is copied and the black right half is skipped, so the old white stays and both halves block.
INSTANTIATE_TEST_SUITE_P(
    Transfers, MaskTransferTest,
    testing::Combine(
        testing::ValuesIn(kDrawingBackEnds),
        testing::Values(
            TransferCase{"copyAllOverWhite", platform::MaskCopyAll, kWhite, true, false},
            TransferCase{"copyAllOverBlack", platform::MaskCopyAll, kBlack, true, false},
            TransferCase{"skipWhiteOverWhite", platform::MaskSkipWhite, kWhite, true, false},
            TransferCase{"skipWhiteOverBlack", platform::MaskSkipWhite, kBlack, false, false},
            TransferCase{"skipBlackOverWhite", platform::MaskSkipBlack, kWhite, true, true},
            TransferCase{"skipBlackOverBlack", platform::MaskSkipBlack, kBlack, true, false})),
    MaskTransferTest::nameOf);

TEST_P(MaskTest, SwitchedOffMaskLetsEverythingDraw) {
    MaskScreen::drawMask(100, 100, solidMask("white.png", kWhite), platform::MaskCopyAll);
    fillRed();
    ASSERT_EQ(MaskScreen::setEnabled(false), 0);
    EXPECT_FALSE(MaskScreen::isEnabled());
    Graphics::fillRect(0, 0, kWidth, kHeight, 0x00FF00);
    const auto pixels = screen();
    EXPECT_EQ(rgbAt(pixels, 110, 110), 0x00FF00u);
    // And on again: the mask was kept.
    MaskScreen::setEnabled(true);
    // The green drawn while the mask was off is now what lies under it, so the protected point
    // stays green while the rest turns red.
    fillRed();
    const auto again = screen();
    EXPECT_EQ(rgbAt(again, 110, 110), 0x00FF00u);
    EXPECT_EQ(rgbAt(again, 90, 110), kRed);
}

TEST_P(MaskTest, MaskStaysInForceAcrossPresentAndClear) {
    MaskScreen::drawMask(100, 100, solidMask("white.png", kWhite), platform::MaskCopyAll);
    platform::Window::present();
    fillRed();
    EXPECT_EQ(rgbAt(screen(), 110, 110), kBlue);
    // Clearing goes through the mask, unlike a fill, so the protected block turns black as well.
    platform::Window::clear();
    fillRed();
    const auto pixels = screen();
    EXPECT_EQ(rgbAt(pixels, 110, 110), 0u) << "cleared to black, then protected";
    EXPECT_EQ(rgbAt(pixels, 90, 110), kRed);
}

TEST_P(MaskTest, MaskCopiesAreClippedToTheScreen) {
    const int white = solidMask("white.png", kWhite);
    EXPECT_EQ(MaskScreen::drawMask(1260, 950, white, platform::MaskCopyAll), 0);
    // Only the mask's last 10 columns and 5 rows reach the screen, covering (0, 0) to (9, 4); (10,
    // 5) is the first point diagonally outside. A mask wholly off screen, like the next one, still
    // counts as success.
    EXPECT_EQ(MaskScreen::drawMask(-30, -15, white, platform::MaskCopyAll), 0);
    EXPECT_EQ(MaskScreen::drawMask(5000, 5000, white, platform::MaskCopyAll), 0);
    fillRed();
    const auto pixels = screen();
    EXPECT_EQ(rgbAt(pixels, 1279, 959), kBlue);
    EXPECT_EQ(rgbAt(pixels, 0, 0), kBlue);
    EXPECT_EQ(rgbAt(pixels, 10, 5), kRed);
}

TEST_P(MaskTest, BadMasksAreRefused) {
    int width = 0, height = 0;
    const int white = solidMask("white.png", kWhite);
    ASSERT_EQ(MaskScreen::getMaskSize(white, &width, &height), 0);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 20);
    EXPECT_EQ(MaskScreen::loadMask((folder.path() / "missing.png").string()), -1);
    EXPECT_EQ(MaskScreen::getMaskSize(-1, &width, &height), -1);
    EXPECT_EQ(MaskScreen::drawMask(0, 0, -1, platform::MaskCopyAll), -1);
    // A handle well past the one just loaded, so it names no mask.
    EXPECT_EQ(MaskScreen::drawMask(0, 0, white + 100, platform::MaskCopyAll), -1);
    EXPECT_EQ(MaskScreen::drawMask(0, 0, white, 7), -1);
}

// Positions near the int limits clip like any other: nothing wraps round onto the screen.
TEST_P(MaskTest, MasksPlacedNearTheIntLimitsClipWithoutWrapping) {
    const int wide =
        MaskScreen::loadMask(writeSolidPng((folder.path() / "wide.png").string(), 8192, 2, kWhite));
    const int tall =
        MaskScreen::loadMask(writeSolidPng((folder.path() / "tall.png").string(), 2, 8192, kWhite));
    const int block = solidMask("block.png", kWhite);
    ASSERT_GE(wide, 0);
    ASSERT_GE(tall, 0);
    // Adding a mask's size to a position such as INT_MAX - 5 would overflow an int. The last rows
    // do touch the screen: at x = -8191 only column 8191 of the wide mask lands, at x = 0, and its
    // 2 rows give 2 pixels.
    const struct {
        int x, y, mask;
        int covered;  // screen pixels the mask takes
    } cases[] = {
        {INT_MAX - 5, 100, block, 0},
        {100, INT_MAX - 5, block, 0},
        {INT_MAX, INT_MAX, wide, 0},
        {INT_MAX - 5, 0, wide, 0},
        {0, INT_MAX - 5, tall, 0},
        {INT_MIN + 5, 100, block, 0},
        {100, INT_MIN + 5, tall, 0},
        {INT_MIN, INT_MIN, wide, 0},
        {INT_MAX - 5, INT_MIN + 5, tall, 0},
        {INT_MIN + 5, INT_MAX - 5, wide, 0},
        {-8191, 10, wide, 2},  // its last column is the screen's first
        {10, -8191, tall, 2},
        {-3000, 10, wide, 1280 * 2},  // wider than the screen on both sides
        {1279, 959, block, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ASSERT_EQ(MaskScreen::create(), 0);  // a fresh, empty mask screen
        Graphics::fillRect(0, 0, kWidth, kHeight, kBlue);
        EXPECT_EQ(MaskScreen::drawMask(c.x, c.y, c.mask, platform::MaskCopyAll), 0);
        fillRed();
        const auto pixels = screen();
        // Opacity is masked off so that only the colour is compared. Blue pixels are those the red
        // fill could not reach, so their number is the area the mask covers.
        const auto kept = std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t argb) {
            return (argb & 0xFFFFFF) == kBlue;
        });
        EXPECT_EQ(kept, c.covered);
        MaskScreen::setEnabled(false);
    }
}

}  // namespace
