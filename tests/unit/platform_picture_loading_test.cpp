/*
 * Loads small PNG fixtures through the picture, divided picture and mask loaders. Sound files must
 * give the right size and pixels whatever their pixel layout; damaged ones must give -1 from each
 * loader and one line on stderr that tells why. Divisions whose sizes overflow an int must be
 * refused as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "HeadlessPlatform.h"
#include "platform/video/Graphics.h"
#include "platform/video/MaskScreen.h"

using platform::Graphics;
using platform::MaskScreen;

namespace {

// The folder comes from a macro that the build has to define as a string.
std::string pictureFixture(const std::string& name) {
    return std::string(KESTRAVA_FIXTURE_DIR) + "/pictures/" + name;
}

class PictureLoading : public HeadlessPlatformTest {};

}  // namespace

TEST_F(PictureLoading, EveryPngPixelLayoutLoads) {
    const struct {
        const char* file;
        std::uint32_t left;
    } kValid[] = {
        {"valid_palette.png", 0xFFFF0000},
        {"valid_grey.png", 0xFFFFFFFF},
        {"valid_grey16.png", 0xFFFFFFFF},
        {"valid_rgb16.png", 0xFFFF0000},
    };
    for (const auto& valid : kValid) {
        SCOPED_TRACE(valid.file);
        const int handle = Graphics::loadImage(pictureFixture(valid.file));
        ASSERT_GE(handle, 0);
        int width = 0;
        int height = 0;
        Graphics::getImageSize(handle, &width, &height);
        EXPECT_EQ(width, 4);
        EXPECT_EQ(height, 2);
        std::array<std::uint32_t, 8> pixels{};
        ASSERT_EQ(Graphics::readImagePixels(handle, pixels.data(), 8), 0);
        // Pixels run row by row, so index 0 is the top left and index 7 the bottom right of the 4
        // x 2 picture. 16-bit and palette files arrive as 8-bit ARGB too.
        EXPECT_EQ(pixels[0], valid.left);
        EXPECT_EQ(pixels[7], 0xFF000000u);
    }
}

TEST_F(PictureLoading, DamagedOrForeignFilesFailAtOnceWithOneLine) {
    const struct {
        const char* file;
        const char* reason;
    } kBad[] = {
        {"bad_chunk_past_end.png",
         "runs past the end"},  // used to loop for ever inside the decoder
        {"bad_truncated.png", "runs past the end"},
        {"bad_no_end.png", "ends before the picture does"},
        {"bad_crc.png", "checksum is wrong"},
        {"bad_huge_header.png", "100000x100000"},  // refused before any allocation
        {"bad_jpeg_named.png", "not a PNG"},
        {"bad_svg_named.png", "not a PNG"},
        {"bad_empty.png", "not a PNG"},
        {"missing.png", "cannot open"},
    };
    for (const auto& bad : kBad) {
        SCOPED_TRACE(bad.file);
        const std::string path = pictureFixture(bad.file);
        testing::internal::CaptureStderr();
        const int picture = Graphics::loadImage(path);
        // Left unset on purpose of the check below: a failed load must itself write -1 to all four
        // cells.
        int cells[4];
        const int divided = Graphics::loadDividedImage(path, 4, 2, 2, 2, 1, cells);
        const int mask = MaskScreen::loadMask(path);
        // Capture ends before the checks, so their own output cannot add to the lines counted.
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(picture, -1);
        EXPECT_EQ(divided, -1);
        EXPECT_TRUE(std::all_of(std::begin(cells), std::end(cells), [](int h) { return h == -1; }));
        EXPECT_EQ(mask, -1);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 3) << said;  // one line per load
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(bad.reason), std::string::npos) << said;
    }
}

TEST_F(PictureLoading, CellCountsThatOverflowAnIntAreRefused) {
    const std::string path = pictureFixture("valid_grey.png");
    // In the last case 2 * (INT_MAX / 2 + 1) is 2^31, one more than an int holds; 65536 * 65536 is
    // 2^32, which wraps to 0 in 32 bits.
    const struct {
        int count, xCount, yCount, cellWidth, cellHeight;
    } kCases[] = {
        {4, 65536, 65536, 1, 1},  // xCount * yCount wraps to 0
        {1, 2, 1, INT_MAX, 1},    // xCount * cellWidth wraps negative
        {1, 1, 2, 1, INT_MAX / 2 + 1},
    };
    for (const auto& c : kCases) {
        // Zeros to begin with, so a -1 afterwards must have been written by the call.
        int handles[4] = {0, 0, 0, 0};
        EXPECT_EQ(Graphics::loadDividedImage(path, c.count, c.xCount, c.yCount, c.cellWidth,
                                             c.cellHeight, handles),
                  -1);
        EXPECT_EQ(handles[0], -1);
    }
    // Two columns of 2 and two rows of 1 fill the 4 x 2 picture exactly, showing that the same
    // file divides when the numbers fit.
    int handles[4];
    EXPECT_EQ(Graphics::loadDividedImage(path, 4, 2, 2, 2, 1, handles), 0)
        << "a sound division still works";
}
