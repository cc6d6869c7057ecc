/*
 * Asks the picture catalogues for their handles and checks them against the platform: that they
 * load, have the right sizes and show the right pixels. The catalogues are single instances shared
 * by the tests of one process, and they have to outlive the window their pictures were loaded
 * into. Asking for the mask block also switches masking on, a state shared with all later drawing,
 * so the fixture switches it off after each test. Bad bullet requests end the process and are
 * therefore checked in a child.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "HeadlessPlatform.h"
#include "app/Pi.h"
#include "app/ScreenSize.h"
#include "resource/Image.h"
#include "resource/ImageBullet.h"
#include "resource/MaskImage.h"

using namespace platform;

namespace {
// The shipped pictures, loaded by the real catalogues from the game's folder.
class CatalogueTest : public HeadlessPlatformTest {
protected:
    // The working folder changes for the whole process and has to be set before a test first asks
    // for a catalogue.
    void SetUp() override {
        HeadlessPlatformTest::SetUp();
        ASSERT_EQ(chdir(KESTRAVA_SOURCE_DIR), 0);
    }
    // A test that asked for the block would otherwise leave the next one drawing through the mask.
    void TearDown() override { MaskScreen::setEnabled(false); }

    // The buffer is sized from the picture itself, and its length is passed in pixels, not bytes.
    static std::vector<std::uint32_t> pixelsOf(int handle) {
        int w = 0, h = 0;
        EXPECT_EQ(Graphics::getImageSize(handle, &w, &h), 0);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        EXPECT_EQ(Graphics::readImagePixels(handle, pixels.data(), static_cast<int>(pixels.size())),
                  0);
        return pixels;
    }
};
}  // namespace

TEST_F(CatalogueTest, EveryShippedPictureLoads) {
    const Image& image = Image::getInstance();
    for (int i = 0; i < Image::kPlayerFrames; ++i)
        EXPECT_GE(image.getPlayer(i), 0) << "player frame " << i;
    for (int handle : {image.getTitle(), image.getBoss(), image.getBossHp(), image.getBossHpRing(),
                       image.getHitMark()})
        EXPECT_GE(handle, 0);
    int w = 0, h = 0;
    Graphics::getImageSize(image.getTitle(), &w, &h);
    EXPECT_EQ(w, kScreenWidth);
    EXPECT_EQ(h, kScreenHeight);
    EXPECT_EQ(&Image::getInstance(), &image);  // one catalogue, loaded once
}

TEST_F(CatalogueTest, BulletCellsHaveTheirTypesSizes) {
    const ImageBullet& bullets = ImageBullet::getInstance();
    for (unsigned type = 0; type < ImageBullet::kTypeCount; ++type) {
        const wh_t& size = bullets.getSize(type);
        for (unsigned color = 0; color < ImageBullet::kColorCount; ++color) {
            int w = 0, h = 0;
            ASSERT_EQ(Graphics::getImageSize(bullets.get(type, color), &w, &h), 0)
                << type << "/" << color;
            EXPECT_EQ(w, size.w);
            EXPECT_EQ(h, size.h);
        }
    }
    // The loop only holds the catalogue's sizes against its own pictures. These literal numbers
    // pin one type down, and as it is far from square, swapped sides would show.
    EXPECT_EQ(bullets.getSize(12).w, 12);
    EXPECT_EQ(bullets.getSize(12).h, 240);
    // Cells of a sheet are distinct pictures: colour 7 is not colour 0.
    EXPECT_NE(pixelsOf(bullets.get(16, 7)), pixelsOf(bullets.get(16, 0)));
}

// As after a test on another back end: the old window's handles are gone, the pictures not.
TEST_F(CatalogueTest, AWindowOpenedAnewHasThePicturesAgain) {
    const Image& image = Image::getInstance();
    // Copies of the pixels, taken now because the handles do not outlive the window.
    const std::vector<std::uint32_t> title = pixelsOf(image.getTitle());
    const std::vector<std::uint32_t> cell = pixelsOf(ImageBullet::getInstance().get(16, 7));
    ASSERT_EQ(Window::shutdown(), 0);
    ASSERT_TRUE(ensureHeadlessPlatform());
    // The handle is asked for anew from the same catalogue object; one kept from before the
    // shutdown would be stale.
    EXPECT_EQ(pixelsOf(image.getTitle()), title);
    EXPECT_EQ(pixelsOf(ImageBullet::getInstance().get(16, 7)), cell);
    EXPECT_GE(MaskImage::getInstance().getMaskBlock50(), 0);
}

using CatalogueDeathTest = CatalogueTest;

TEST_F(CatalogueDeathTest, OutOfRangeBulletRequestsAreFatal) {
    // In this style the child starts the test binary afresh and runs this test up to the
    // statement, instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Types run from 0 to 16 and colours from 0 to 7, so 17 and 8 are the first values past the
    // end. -1 becomes the largest unsigned number and must be refused as a type too.
    const struct {
        unsigned type, color;
        const char* message;
    } cases[] = {{17, 0, "弾のtypeが不正です"},
                 {0, 8, "弾のcolorが不正です"},
                 {static_cast<unsigned>(-1), 0, "弾のtypeが不正です"}};
    for (const auto& c : cases) {
        // The block runs in the child, so the countdown set there leaves this process's window
        // alone. The exit code and the text on stderr must both match.
        EXPECT_EXIT(
            {
                Window::closeAfterPresents(1);
                ImageBullet::getInstance().get(c.type, c.color);
            },
            ::testing::ExitedWithCode(99), std::string(c.message) + "\nkestrava: ImageBullet::get");
    }
    EXPECT_EXIT(
        {
            Window::closeAfterPresents(1);
            ImageBullet::getInstance().getSize(17);
        },
        ::testing::ExitedWithCode(99),
        "wh_tのgetSizeの指定が間違っています\nkestrava: ImageBullet::getSize");
}

TEST_F(CatalogueTest, MaskIsOffUntilTheBlockIsAskedFor) {
    const MaskImage& masks = MaskImage::getInstance();
    // Holds only because the fixture switches the mask off after each test.
    EXPECT_FALSE(MaskScreen::isEnabled());  // scenes draw unmasked
    EXPECT_GE(masks.getMaskBlock50(), 0);
    EXPECT_TRUE(MaskScreen::isEnabled());
    EXPECT_GE(masks.getMaskBlock50(), 0);
    EXPECT_TRUE(MaskScreen::isEnabled());  // stays on, whatever it was
}

TEST_F(CatalogueTest, MaskBlockCutsANotchIntoTheHpRing) {
    // The boss's order of drawing: block at its place, then the ring through it.
    const float bossX = 640, bossY = 300;
    // This call also turns masking on, so it has to come before the ring is drawn.
    const int block = MaskImage::getInstance().getMaskBlock50();
    // The block's corner lands on (480, 275). The ring's leftmost point, (640 - 135, 300) = (505,
    // 300), then lies 25 pixels in from its left and top edges.
    MaskScreen::drawMask(static_cast<int>(bossX - 25 - 135), static_cast<int>(bossY - 25), block,
                         MaskCopyAll);
    Graphics::drawRotatedImage(bossX, bossY, 1.0, 0.0, Image::getInstance().getBossHpRing(), true);
    MaskScreen::setEnabled(false);

    // Sums the three channels, 0 to 765, at a point 135 pixels from the boss. y grows downwards,
    // so kPi / 2 is the bottom, (640, 435).
    auto brightness = [&](float angle) {
        const std::uint32_t pixel = pixelAt(static_cast<int>(bossX + 135 * std::cos(angle)),
                                            static_cast<int>(bossY + 135 * std::sin(angle)));
        return redOf(pixel) + greenOf(pixel) + blueOf(pixel);
    };
    EXPECT_GT(brightness(0), 150);        // right of the ring: drawn
    EXPECT_GT(brightness(kPi / 2), 150);  // bottom: drawn
    EXPECT_EQ(brightness(kPi), 0);        // left, under the block: cut out
}
