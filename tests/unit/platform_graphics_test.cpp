/*
 * Draws small generated pictures and checks the exact pixels that result, on each drawing back end
 * in turn. A typical test writes a PNG into a temporary folder, loads it to get an integer handle,
 * draws through that handle and reads the frame back with screen(). Blend mode and draw filter are
 * state that stays set until changed, so they must be set before the draws they are meant for.
 * Failed calls are expected to return -1 and leave the frame untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "HeadlessPlatform.h"
#include "TempFolder.h"
#include "platform/video/Graphics.h"
#include "platform/video/Window.h"

using platform::Graphics;

namespace {

// Pixels are packed as 0xAARRGGBB, so these three are fully opaque.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// The folder belongs to the fixture, so each test gets its own and file names can repeat from test
// to test.
class GraphicsFixture : public HeadlessPlatformTest {
protected:
    TempFolder folder;
    std::string file(const std::string& name) { return (folder.path() / name).string(); }
};
class GraphicsTest : public OnEveryBackEnd<GraphicsFixture> {};
KESTRAVA_ON_EVERY_BACK_END(GraphicsTest);

TEST_P(GraphicsTest, LoadedPictureKeepsItsSizeAndPixels) {
    // Red follows x, blue follows y and alpha is 0x80 throughout, so swapped axes or channels
    // would show. The last pixel, x 4 and y 2, has red 160 (0xA0) and blue 120 (0x78), giving
    // 0x80A00078. Its red is larger than its alpha, which colours premultiplied by alpha could not
    // hold.
    const std::string path = writePng(file("p.png"), 5, 3, [](int x, int y) {
        return 0x80000000u | static_cast<std::uint32_t>(x * 40) << 16 |
               static_cast<std::uint32_t>(y * 60);
    });
    const int handle = Graphics::loadImage(path);
    ASSERT_GE(handle, 0);
    int width = 0, height = 0;
    ASSERT_EQ(Graphics::getImageSize(handle, &width, &height), 0);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    std::vector<std::uint32_t> pixels(15);
    ASSERT_EQ(Graphics::readImagePixels(handle, pixels.data(), 15), 0);
    EXPECT_EQ(pixels[0], 0x80000000u);
    EXPECT_EQ(pixels[2 * 5 + 4], 0x80A00078u);
    // The picture needs 5 * 3 = 15 pixels, so a buffer of 14 is refused rather than partly filled.
    EXPECT_EQ(Graphics::readImagePixels(handle, pixels.data(), 14), -1) << "too small a buffer";
}

TEST_P(GraphicsTest, FailedLoadsGiveMinusOne) {
    EXPECT_EQ(Graphics::loadImage(file("missing.png")), -1);
    folder.touch("broken.png", "not a png");
    EXPECT_EQ(Graphics::loadImage(file("broken.png")), -1);
    EXPECT_EQ(Graphics::loadImage(file("movie.ogv")), -1);
}

TEST_P(GraphicsTest, DividedPictureCellsRunLeftToRightThenDown) {
    // 3 x 2 cells of 4 x 4, each a colour of its own.
    const std::string path = writePng(file("sheet.png"), 12, 8, [](int x, int y) {
        // Each cell's grey is its index plus one times 0x101010. The pixel at x 4, y 4 lies in
        // column 1 of row 1, so it gets 3 + 1 + 1 = 5 and the colour 0x505050, which is cell 4
        // counted along the rows. Starting at one keeps the first cell apart from the black
        // background.
        return 0xFF000000u | static_cast<std::uint32_t>((y / 4) * 3 + x / 4 + 1) * 0x101010u;
    });
    int handles[6];
    ASSERT_EQ(Graphics::loadDividedImage(path, 6, 3, 2, 4, 4, handles), 0);
    for (int cell = 0; cell < 6; ++cell) {
        SCOPED_TRACE(cell);
        ASSERT_GE(handles[cell], 0);
        int width = 0, height = 0;
        Graphics::getImageSize(handles[cell], &width, &height);
        EXPECT_EQ(width, 4);
        EXPECT_EQ(height, 4);
        std::vector<std::uint32_t> pixels(16);
        ASSERT_EQ(Graphics::readImagePixels(handles[cell], pixels.data(), 16), 0);
        const std::uint32_t expected =
            0xFF000000u | static_cast<std::uint32_t>(cell + 1) * 0x101010u;
        // The first and last pixels are opposite corners, so a cell cut out even one pixel off
        // would pick up a neighbour's colour.
        EXPECT_EQ(pixels[0], expected);
        EXPECT_EQ(pixels[15], expected);
    }
    // Drawing a cell shows that cell only.
    Graphics::drawImage(100, 100, handles[4], true);
    const auto pixels = screen();
    EXPECT_EQ(pixels[100 * kWidth + 100] & 0xFFFFFF, 0x505050u);
    EXPECT_EQ(pixels[103 * kWidth + 103] & 0xFFFFFF, 0x505050u);
    // One pixel past the cell's corner must stay black; in the sheet, cell 5 lies to the right of
    // cell 4, and its colour would show here if the cut were too wide.
    EXPECT_EQ(pixels[104 * kWidth + 104] & 0xFFFFFF, 0u);
}

TEST_P(GraphicsTest, DividedLoadFailsWholeWhenThePictureIsTooSmall) {
    const std::string path = writeSolidPng(file("small.png"), 8, 8, kWhite);
    // Filled with 7 so that the -1 seen afterwards must have been written by the failed load. The
    // sheet would need 12 x 8 pixels and the picture has 8 x 8: some cells would fit, yet none may
    // be handed out.
    int handles[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(Graphics::loadDividedImage(path, 6, 3, 2, 4, 4, handles), -1);
    for (int handle : handles) EXPECT_EQ(handle, -1);
    int missing[2] = {7, 7};
    EXPECT_EQ(Graphics::loadDividedImage(file("missing.png"), 2, 2, 1, 4, 4, missing), -1);
    EXPECT_EQ(missing[0], -1);
    EXPECT_EQ(missing[1], -1);
}

TEST_P(GraphicsTest, UnknownHandlesAreRefusedAndDrawNothing) {
    const int valid = Graphics::loadImage(writeSolidPng(file("w.png"), 4, 4, kWhite));
    ASSERT_GE(valid, 0);
    std::uint32_t pixels[16];
    int width = 0, height = 0;
    // Covers negative handles as well as a positive one far beyond the handle just loaded.
    for (int handle : {-1, valid + 1000, -7}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(Graphics::getImageSize(handle, &width, &height), -1);
        EXPECT_EQ(Graphics::readImagePixels(handle, pixels, 16), -1);
        EXPECT_EQ(Graphics::drawImage(0, 0, handle, true), -1);
        EXPECT_EQ(Graphics::drawRotatedImage(10.f, 10.f, 1.0, 0.0, handle, true), -1);
    }
    // The valid picture is white and was never drawn, so any lit pixel comes from a refused draw.
    for (std::uint32_t pixel : screen()) ASSERT_EQ(pixel & 0xFFFFFF, 0u);
}

TEST_P(GraphicsTest, DrawImagePutsTheTopLeftAtThePoint) {
    const int handle = Graphics::loadImage(writeSolidPng(file("r.png"), 6, 4, kRed));
    ASSERT_EQ(Graphics::drawImage(30, 20, handle, true), 0);
    const auto pixels = screen();
    // A 6 x 4 picture at (30, 20) covers x 30 to 35 and y 20 to 23. The points tested are two
    // opposite corners and the pixels just outside each edge.
    auto at = [&](int x, int y) { return rgbAt(pixels, x, y); };
    EXPECT_EQ(at(30, 20), 0xFF0000u);
    EXPECT_EQ(at(35, 23), 0xFF0000u);
    EXPECT_EQ(at(29, 20), 0u);
    EXPECT_EQ(at(30, 19), 0u);
    EXPECT_EQ(at(36, 23), 0u);
    EXPECT_EQ(at(35, 24), 0u);
}

TEST_P(GraphicsTest, RotatedDrawTurnsClockwiseAboutTheCentre) {
    // Red left half, blue right half.
    const int handle = Graphics::loadImage(
        writePng(file("rb.png"), 16, 8, [](int x, int) { return x < 8 ? kRed : kBlue; }));
    struct Case {
        double angle;
        bool mirror;
        double scale;
        int topColor;     // at (100, 100 - 5 * scale)
        int bottomColor;  // at (100, 100 + 5 * scale)
    };
    const double quarter = std::numbers::pi / 2;
    // With y running down, a clockwise quarter turn carries the left half to the top, so red ends
    // up above blue. A negative angle reverses that, and so does mirroring, which swaps the halves
    // before the turn. Scaling must leave the order alone.
    for (const Case& c : {Case{quarter, false, 1.0, 0xFF0000, 0x0000FF},
                          Case{-quarter, false, 1.0, 0x0000FF, 0xFF0000},
                          Case{quarter, true, 1.0, 0x0000FF, 0xFF0000},
                          Case{quarter, false, 2.0, 0xFF0000, 0x0000FF}}) {
        SCOPED_TRACE(testing::Message()
                     << "angle " << c.angle << " mirror " << c.mirror << " scale " << c.scale);
        // Wipes the previous case's picture, which could otherwise satisfy or spoil this case's
        // checks.
        platform::Window::clear();
        ASSERT_EQ(
            Graphics::drawRotatedImage(100.f, 100.f, c.scale, c.angle, handle, true, c.mirror), 0);
        const auto pixels = screen();
        auto at = [&](int x, int y) { return static_cast<int>(rgbAt(pixels, x, y)); };
        // The turned picture extends 8 * scale above and below the centre, so 5 * scale falls well
        // inside each coloured half.
        const int reach = static_cast<int>(5 * c.scale);
        EXPECT_EQ(at(100, 100 - reach), c.topColor);
        EXPECT_EQ(at(100, 100 + reach), c.bottomColor);
        // Turned a quarter, the picture is 8 * scale wide: nothing beyond.
        EXPECT_EQ(at(100 - static_cast<int>(4 * c.scale) - 2, 100), 0);
        // At scale 2 the picture is 16 wide and covers x 92 to 107; the two points tested are 90
        // and 109.
        EXPECT_EQ(at(100 + static_cast<int>(4 * c.scale) + 1, 100), 0);
    }
}

struct BlendCase {
    const char* name;
    int mode;
    int param;
    std::uint32_t background;  // 0x00RRGGBB, filled first
    int expectedRed;
};

// Found by GoogleTest through the argument's type, so failures show the case's name instead of raw
// bytes.
void PrintTo(const BlendCase& c, std::ostream* out) { *out << c.name; }

class BlendTest : public OnEveryBackEndWith<GraphicsFixture, BlendCase> {};

TEST_P(BlendTest, OpaqueRedPictureAndFillBlendAsTheModeSays) {
    const BlendCase& c = theCase();
    const int handle = Graphics::loadImage(writeSolidPng(file("red.png"), 8, 8, 0xFFC80000u));
    // The background goes down before the mode is set, because fills obey the blend mode too, as
    // the last fill in this test relies on.
    Graphics::fillRect(0, 0, 200, 100, c.background);
    ASSERT_EQ(Graphics::setBlendMode(c.mode, c.param), 0);
    Graphics::drawImage(10, 10, handle, true);
    Graphics::drawRotatedImage(54.f, 14.f, 1.0, 0.0, handle, true);
    Graphics::fillRect(100, 10, 108, 18, 0xC80000);
    const auto pixels = screen();
    // One sample inside each of the three shapes: the plain draw covers x 10 to 17, the rotated
    // one, centred on 54, covers 50 to 57, and the fill covers 100 to 107. All must agree, give or
    // take rounding.
    for (int x : {12, 52, 104}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(redOf(pixels[12 * kWidth + x]), c.expectedRed, 2);
        EXPECT_EQ(greenOf(pixels[12 * kWidth + x]), 0);
    }
}

// The picture's red is 200. At half alpha over 100 it gives 100 + (200 - 100) / 2 = 150; added in
// full to 50 it gives 250, and to 100 it stops at 255 instead of reaching 300. Parameters outside
// 0 to 255 are clamped: 300 acts as fully opaque and -5 leaves the background as it was.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlendTest,
    testing::Combine(
        testing::ValuesIn(kDrawingBackEnds),
        testing::Values(BlendCase{"none", platform::BlendNone, 0, 0x320000, 200},
                        BlendCase{"alphaHalf", platform::BlendAlpha, 128, 0x000000, 100},
                        BlendCase{"alphaOver", platform::BlendAlpha, 128, 0x640000, 150},
                        BlendCase{"alphaClampedHigh", platform::BlendAlpha, 300, 0x640000, 200},
                        BlendCase{"alphaClampedLow", platform::BlendAlpha, -5, 0x640000, 100},
                        BlendCase{"addFull", platform::BlendAdd, 255, 0x320000, 250},
                        BlendCase{"addHalf", platform::BlendAdd, 128, 0x320000, 150},
                        BlendCase{"addSaturates", platform::BlendAdd, 255, 0x640000, 255})),
    BlendTest::nameOf);

TEST_P(GraphicsTest, OpaqueDrawIgnoresThePicturesAlpha) {
    const int handle = Graphics::loadImage(writeSolidPng(file("half.png"), 4, 4, 0x80FF0000u));
    Graphics::drawImage(10, 10, handle, true);
    Graphics::drawImage(20, 10, handle, false);
    Graphics::setBlendMode(platform::BlendAlpha, 128);
    // With the last argument false the picture's own alpha of 128 is dropped, but the blend
    // parameter still applies: 255 * 128 / 255 = 128. Had both counted, red would be about 64.
    Graphics::drawImage(30, 10, handle, false);
    const auto pixels = screen();
    EXPECT_NEAR(redOf(pixels[11 * kWidth + 11]), 128, 2);
    EXPECT_EQ(redOf(pixels[11 * kWidth + 21]), 255);
    EXPECT_NEAR(redOf(pixels[11 * kWidth + 31]), 128, 2);
}

TEST_P(GraphicsTest, FillRectEndsAreExclusive) {
    ASSERT_EQ(Graphics::fillRect(10, 20, 15, 22, Graphics::color(0, 255, 0)), 0);
    const auto pixels = screen();
    auto at = [&](int x, int y) { return rgbAt(pixels, x, y); };
    EXPECT_EQ(at(10, 20), 0x00FF00u);
    EXPECT_EQ(at(14, 21), 0x00FF00u);
    EXPECT_EQ(at(15, 21), 0u);
    EXPECT_EQ(at(14, 22), 0u);
}

TEST_P(GraphicsTest, EachDrawUsesTheFilterSetForIt) {
    // A black and a white pixel stretched eight times: nearest stays two-toned,
    // bilinear blends. Both draws land in one frame, so a filter change must not
    // reach back to the earlier, still queued draw.
    const int handle = Graphics::loadImage(
        writePng(file("bw.png"), 2, 1, [](int x, int) { return x == 0 ? 0xFF000000u : kWhite; }));
    const int other = Graphics::loadImage(writeSolidPng(file("red.png"), 2, 1, kRed));
    Graphics::setDrawFilter(platform::FilterNearest);
    Graphics::drawRotatedImage(100.f, 100.f, 8.0, 0.0, handle, true);
    Graphics::setDrawFilter(platform::FilterBilinear);
    Graphics::drawRotatedImage(100.f, 200.f, 8.0, 0.0, handle, true);
    // A different picture under the bilinear filter, between two draws of the first one, so that
    // both the picture and the filter have to change within the frame.
    Graphics::drawRotatedImage(100.f, 400.f, 8.0, 0.0, other, true);
    Graphics::setDrawFilter(platform::FilterNearest);
    Graphics::drawRotatedImage(100.f, 300.f, 8.0, 0.0, handle, true);
    const auto pixels = screen();
    int nearestGreys = 0, bilinearGreys = 0, wrongPicture = 0;
    // A 2 x 1 picture scaled by eight is 16 wide, so centred on 100 it covers x 92 to 107.
    for (int x = 92; x < 108; ++x) {
        const int nearest = redOf(pixels[100 * kWidth + x]);
        const int bilinear = redOf(pixels[200 * kWidth + x]);
        const std::uint32_t again = pixels[300 * kWidth + x];
        nearestGreys += nearest > 10 && nearest < 245;
        bilinearGreys += bilinear > 10 && bilinear < 245;
        // The last nearest draw may hold only black and white: a grey means the filter was not
        // switched back, and red means the other picture was still in use.
        wrongPicture += (again & 0xFFFFFF) != 0 && (again & 0xFFFFFF) != 0xFFFFFF;
    }
    EXPECT_EQ(nearestGreys, 0);
    EXPECT_GE(bilinearGreys, 4);
    EXPECT_EQ(wrongPicture, 0);
    EXPECT_EQ(pixels[400 * kWidth + 100] & 0xFFFFFF, 0xFF0000u);
    // Values outside the known filters and blend modes are refused with -1.
    EXPECT_EQ(Graphics::setDrawFilter(2), -1);
    EXPECT_EQ(Graphics::setBlendMode(3, 0), -1);
}

TEST(GraphicsColor, PacksChannels) {
    EXPECT_EQ(Graphics::color(0x12, 0x34, 0x56), 0x123456u);
    EXPECT_EQ(Graphics::color(255, 0, 255), 0xFF00FFu);
}

// Opaque pictures skip blending; that must never show in the result.
TEST_P(GraphicsTest, OpaquePicturesDrawAsIfBlended) {
    constexpr std::uint32_t kColour = 0xFF336699u;
    const int opaque = Graphics::loadImage(writeSolidPng(file("opaque.png"), 8, 8, kColour));
    // The same picture with one clear corner takes the blending path.
    const int blended = Graphics::loadImage(writePng(
        file("corner.png"), 8, 8, [](int x, int y) { return x == 0 && y == 0 ? 0u : kColour; }));
    ASSERT_GE(opaque, 0);
    ASSERT_GE(blended, 0);
    const struct {
        int mode, param;
    } cases[] = {{platform::BlendNone, 0},
                 {platform::BlendAlpha, 255},
                 {platform::BlendAlpha, 128},
                 {platform::BlendAdd, 200}};
    // Each combination of mode and transparency gets a strip 40 pixels wide, with the opaque
    // picture in its left half and the blended one in its right; 4 modes times 2 give 8 strips.
    int x = 0;
    for (const auto& c : cases) {
        for (bool transparent : {true, false}) {
            // The mode of the previous strip is still set here and would tint the background fill.
            Graphics::setBlendMode(platform::BlendNone, 0);
            Graphics::fillRect(x, 0, x + 40, 10, 0xC08040);
            Graphics::setBlendMode(c.mode, c.param);
            Graphics::drawImage(x + 1, 1, opaque, transparent);
            Graphics::drawImage(x + 21, 1, blended, transparent);
            Graphics::drawRotatedImage(static_cast<float>(x) + 5.0f, 25.0f, 1.0, 0.5, opaque,
                                       transparent);
            Graphics::drawRotatedImage(static_cast<float>(x) + 25.0f, 25.0f, 1.0, 0.5, blended,
                                       transparent);
            x += 40;
        }
    }
    Graphics::setBlendMode(platform::BlendNone, 0);
    const auto pixels = screen();
    for (int i = 0; i < x / 40; ++i) {
        SCOPED_TRACE(i);
        // Row 5 crosses the plain draws and row 25 the rotated ones. The samples at 5 and 25
        // within a strip lie 20 apart, as the two pictures do, and away from the clear corner, so
        // they must match exactly.
        for (int y : {5, 25}) {
            const std::uint32_t fast = rgbAt(pixels, i * 40 + 5, y);
            EXPECT_EQ(fast, rgbAt(pixels, i * 40 + 25, y));
            EXPECT_NE(fast, 0xC08040u) << "the picture was drawn";
        }
    }
}

}  // namespace
