/*
 * Packs rectangles into a page, and draws small generated pictures through the graphics calls and
 * reads the screen back to judge the pixels. The packer test stands alone; the others write PNG
 * files into a temporary folder, load them, draw, and compare what is on screen with a known
 * colour or with a second drawing of the same scene. Blend mode, filter and the drawing switches
 * stay in force from one call to the next, so each scene sets what it depends on before it draws.
 * Changed switches are put back for whatever runs later in the same process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "HeadlessPlatform.h"
#include "TempFolder.h"
#include "platform/video/Graphics.h"
#include "platform/video/Window.h"
#include "platform/video/measure/DrawingSwitches.h"
#include "platform/video/render/ShelfPacker.h"

using platform::Graphics;
using platform::ShelfPacker;

namespace {

// All the cases go through one packer, so their order matters: whether a rectangle fits depends on
// those placed before it. With shelves 40, 40 and 20 high the page's height of 100 is used up,
// which is why the last case, 100 x 1, is refused although plenty of area is still free.
TEST(ShelfPacker, PlacesWithoutOverlapInsideThePageAndRefusesWhatNoLongerFits) {
    struct Rect {
        int w, h;
        // The answer expected from the packer at this point of the sequence. A side of 101 exceeds
        // the page and a width of 0 is refused as well.
        bool fits;
    };
    // 100 x 100 page: two shelves of 40, then 60 wide still fits the third row of 20.
    const Rect cases[] = {{60, 40, true},  {40, 30, true},  {50, 40, true}, {50, 20, true},
                          {101, 5, false}, {5, 101, false}, {0, 5, false},  {60, 20, true},
                          {10, 10, true},  {100, 1, false}};
    ShelfPacker packer(100, 100);
    struct Placed {
        int x, y, w, h;
    };
    std::vector<Placed> placed;
    for (const Rect& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        // Starting at -1 makes a successful call that leaves a coordinate unwritten fail the
        // checks against 0 below.
        int x = -1;
        int y = -1;
        ASSERT_EQ(packer.place(c.w, c.h, &x, &y), c.fits);
        if (!c.fits) continue;
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + c.w, 100);
        EXPECT_LE(y + c.h, 100);
        // Two rectangles overlap only when both their column ranges and their row ranges meet. The
        // comparisons are strict, so touching edges are allowed: one ending at x = 60 and another
        // beginning there do not overlap.
        for (const Placed& p : placed)
            EXPECT_FALSE(x < p.x + p.w && p.x < x + c.w && y < p.y + p.h && p.y < y + c.h)
                << "overlaps " << p.x << "," << p.y;
        placed.push_back({x, y, c.w, c.h});
    }
}

class SpriteBatchTest : public OnEveryBackEnd<HeadlessPlatformTest> {
protected:
    // Belongs to the fixture object, which googletest makes afresh for each test, so file names
    // need to be unique only within one test.
    TempFolder folder;
    std::string file(const std::string& name) { return (folder.path() / name).string(); }
};
KESTRAVA_ON_EVERY_BACK_END(SpriteBatchTest);

// Small pictures loaded one after another share a texture page; none may show a
// neighbour's pixels, however it is filtered, turned or scaled.
TEST_P(SpriteBatchTest, PackedPicturesNeverShowTheirNeighbours) {
    const int red = Graphics::loadImage(writeSolidPng(file("red.png"), 4, 4, 0xFFFF0000u));
    const int blue = Graphics::loadImage(writeSolidPng(file("blue.png"), 4, 4, 0xFF0000FFu));
    int cells[2];
    // Cuts the 8 x 4 sheet into two 4 x 4 cells and writes their handles to the array. The second
    // cell is the one drawn below.
    ASSERT_EQ(Graphics::loadDividedImage(writeSolidPng(file("sheet.png"), 8, 4, 0xFFFFFFFFu), 2, 2,
                                         1, 4, 4, cells),
              0);
    ASSERT_GE(red, 0);
    ASSERT_GE(blue, 0);
    for (int filter : {platform::FilterNearest, platform::FilterBilinear}) {
        SCOPED_TRACE(filter);
        platform::Window::clear();
        Graphics::setDrawFilter(filter);
        // Four pixels at scale 8 make a 32 pixel square whose corners lie about 22.6 from its
        // middle, so however it is turned it stays within the scanned rows 40 to 159 and clear of
        // the other pictures.
        Graphics::drawRotatedImage(100.f, 100.f, 8.0, 0.3, red, true);
        Graphics::drawRotatedImage(300.f, 100.f, 8.0, 0.0, blue, true);
        // Shrinking to 0.75 tests sampling that steps over more than one texel per screen pixel.
        Graphics::drawRotatedImage(500.f, 100.f, 0.75, 0.7, blue, true);
        Graphics::drawRotatedImage(100.f, 300.f, 8.0, 1.1, cells[1], true);
        const auto pixels = screen();
        for (int y = 40; y < 160; ++y)
            for (int x = 40; x < 560; ++x) {
                // The mask tests channels, not exact colours, because filtered edges may be darker
                // than the full colour. Left of 200 only red may be present; from there on only
                // blue.
                const std::uint32_t rgb = rgbAt(pixels, x, y);
                if (x < 200)
                    ASSERT_TRUE(rgb == 0 || (rgb & 0x00FFFF) == 0) << x << "," << y;
                else
                    ASSERT_TRUE((rgb & 0xFFFF00) == 0) << x << "," << y;
            }
        // The sheet is white; the blue picture before it must not tint it.
        int white = 0;
        for (int y = 240; y < 360; ++y)
            for (int x = 40; x < 160; ++x) {
                const std::uint32_t rgb = rgbAt(pixels, x, y);
                // White fading into the black background gives greys, whose three channels are
                // equal. A tint from the blue or red picture would make them differ.
                ASSERT_TRUE(rgb == 0 || (redOf(rgb) == greenOf(rgb) && greenOf(rgb) == blueOf(rgb)))
                    << x << "," << y;
                white += rgb == 0xFFFFFF;
            }
        // A black screen would pass every check above, so this proves the cell was drawn. At scale
        // 8 it covers about 32 x 32 = 1024 pixels, of which 500 must be pure white.
        EXPECT_GT(white, 500);
    }
}

// Sprites wait in a batch; whatever else draws must still land in the order it was asked.
TEST_P(SpriteBatchTest, DrawingKeepsTheOrderItWasAskedIn) {
    const int red = Graphics::loadImage(writeSolidPng(file("r.png"), 10, 10, 0xFFFF0000u));
    const int blue = Graphics::loadImage(writeSolidPng(file("b.png"), 10, 10, 0xFF0000FFu));
    // RedGlow is the red picture drawn with additive blending; the other steps draw without
    // blending.
    enum Step { Red, Blue, RedGlow, Fill, Image };
    struct Case {
        std::vector<Step> steps;
        std::uint32_t expected;
    };
    // The expected colour is that of the pixel at (50, 50), which every step covers. Blue then
    // RedGlow adds up to 0x0000FF + 0xFF0000 = 0xFF00FF, while RedGlow then Blue leaves plain
    // blue, so a swapped pair is noticed.
    const Case cases[] = {
        {{Red, Blue}, 0x0000FF},  {{Blue, Red}, 0xFF0000},     {{Red, Blue, Red}, 0xFF0000},
        {{Red, Fill}, 0x00FF00},  {{Fill, Red}, 0xFF0000},     {{Red, Image}, 0x0000FF},
        {{Image, Red}, 0xFF0000}, {{Blue, RedGlow}, 0xFF00FF}, {{RedGlow, Blue}, 0x0000FF},
    };
    for (const Case& c : cases) {
        platform::Window::clear();
        for (Step step : c.steps) {
            // Set anew before each step, so sprites already waiting must keep the mode they were
            // drawn with when the next step changes it.
            Graphics::setBlendMode(step == RedGlow ? platform::BlendAdd : platform::BlendNone, 255);
            if (step == Red || step == RedGlow)
                Graphics::drawRotatedImage(50.f, 50.f, 1.0, 0.0, red, true);
            if (step == Blue) Graphics::drawRotatedImage(50.f, 50.f, 1.0, 0.0, blue, true);
            if (step == Fill) Graphics::fillRect(40, 40, 60, 60, 0x00FF00);
            if (step == Image) Graphics::drawImage(45, 45, blue, true);
        }
        Graphics::setBlendMode(platform::BlendNone, 0);
        EXPECT_EQ(pixelAt(50, 50) & 0xFFFFFF, c.expected) << "case ending " << c.steps.back();
    }
}

// A turned picture's wholly transparent border is left out of what the rasteriser is
// given. Not one pixel on screen may change for it, however the picture is turned,
// scaled, mirrored, filtered or blended.
TEST_P(SpriteBatchTest, LeavingOutTheTransparentBorderChangesNoPixel) {
    // A soft-edged gradient inside a 24 x 18 picture whose border is transparent white.
    const int soft =
        Graphics::loadImage(writePng(file("soft.png"), 24, 18, [](int x, int y) -> std::uint32_t {
            // What shows is columns 6 to 16 and rows 4 to 12. The border is white at alpha 0
            // rather than black, so colour leaking from it into filtered edges would be visible.
            if (x < 6 || x > 16 || y < 4 || y > 12) return 0x00FFFFFFu;
            const std::uint32_t alpha = (x == 6 || x == 16 || y == 4 || y == 12) ? 0x60u : 0xFFu;
            return alpha << 24 | static_cast<std::uint32_t>(x * 10) << 16 |
                   static_cast<std::uint32_t>(y * 14) << 8 | 0x40u;
        }));
    // Nothing remains of this picture once its transparent border is left out. Drawing it must
    // still report success and change no pixel.
    const int unseen = Graphics::loadImage(writeSolidPng(file("unseen.png"), 8, 8, 0x00FFFFFFu));
    ASSERT_GE(soft, 0);
    ASSERT_GE(unseen, 0);
    struct Case {
        double angle, scale;
        bool mirror;
        int filter, blend, param;
    };
    const Case cases[] = {
        {0.0, 1.0, false, platform::FilterNearest, platform::BlendNone, 0},
        {0.3, 1.0, false, platform::FilterNearest, platform::BlendAlpha, 255},
        {1.1, 2.7, true, platform::FilterNearest, platform::BlendAdd, 255},
        {2.5, 0.5, false, platform::FilterNearest, platform::BlendAlpha, 128},
        {0.0, 1.0, true, platform::FilterBilinear, platform::BlendAlpha, 255},
        {0.7, 3.3, false, platform::FilterBilinear, platform::BlendAlpha, 255},
        {4.0, 0.5, true, platform::FilterBilinear, platform::BlendAdd, 200},
    };
    // The gpu's filtering rounds a channel by one where the texture coordinates differ (seen
    // with llvmpipe, by where the picture lands in a fresh atlas); the cpu's is exact.
    const int slack = backEnd() == platform::Renderer::Gpu ? 1 : 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << ", scale " << c.scale);
        // Draws the same scene with the border kept or left out and returns the screen, so the
        // switch is the only difference between the two results.
        auto drawn = [&](bool whole) {
            platform::DrawingSwitches::setDrawingWholePictures(whole);
            platform::Window::clear();
            // The background must go down unblended; otherwise the mode left by the previous case
            // would alter its colour.
            Graphics::setBlendMode(platform::BlendNone, 0);
            Graphics::fillRect(0, 0, 200, 200, 0x336699);  // something for blending to show
            Graphics::setDrawFilter(c.filter);
            Graphics::setBlendMode(c.blend, c.param);
            Graphics::drawRotatedImage(100.f, 100.f, c.scale, c.angle, soft, true, c.mirror);
            EXPECT_EQ(Graphics::drawRotatedImage(60.f, 60.f, c.scale, c.angle, unseen, true), 0);
            return screen();
        };
        const auto whole = drawn(true);
        const auto cropped = drawn(false);
        int changed = 0;
        // Counts pixels that differ from the background, so that two equal screens with nothing
        // drawn on them do not pass.
        int shown = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const std::uint32_t a = rgbAt(whole, x, y), b = rgbAt(cropped, x, y);
                changed += std::abs(redOf(a) - redOf(b)) > slack ||
                           std::abs(greenOf(a) - greenOf(b)) > slack ||
                           std::abs(blueOf(a) - blueOf(b)) > slack;
                shown += rgbAt(whole, x, y) != 0x336699;
            }
        EXPECT_EQ(changed, 0);
        EXPECT_GT(shown, 20);
    }
    platform::DrawingSwitches::setDrawingWholePictures(false);
    Graphics::setBlendMode(platform::BlendNone, 0);
}

// With the switch on, calls return what they normally would, 0 for a good handle and -1 for a bad
// one, but the pixel stays black. The same call with the switch off then shows red, so the black
// pixel was due to the switch.
TEST_P(SpriteBatchTest, NullDrawingPreparesSpritesButDrawsNothing) {
    const int red = Graphics::loadImage(writeSolidPng(file("n.png"), 10, 10, 0xFFFF0000u));
    platform::DrawingSwitches::setNullDrawing(true);
    EXPECT_EQ(Graphics::drawRotatedImage(50.f, 50.f, 1.0, 0.5, red, true), 0);
    EXPECT_EQ(Graphics::drawRotatedImage(50.f, 50.f, 1.0, 0.5, -1, true), -1);
    EXPECT_EQ(pixelAt(50, 50) & 0xFFFFFF, 0u);
    platform::DrawingSwitches::setNullDrawing(false);
    EXPECT_EQ(Graphics::drawRotatedImage(50.f, 50.f, 1.0, 0.5, red, true), 0);
    EXPECT_EQ(pixelAt(50, 50) & 0xFFFFFF, 0xFF0000u);
}

}  // namespace
