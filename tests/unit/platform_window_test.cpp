/*
 * Draws through the window on the back ends that the parameterised fixture supplies, reads the
 * pixels back and compares them with values worked out by hand. A close request and the present
 * countdown belong to the running session and outlast the call that set them. Tests that close,
 * end or replace a session therefore run through inProcessOfItsOwn, and go on only after a
 * shutdown and a fresh start. The second fixture reopens the window at 1000 x 500 and reads the
 * window itself, bars included, instead of the picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "HeadlessPlatform.h"
#include "OwnProcess.h"
#include "TempFolder.h"
#include "platform/text/Text.h"
#include "platform/video/Graphics.h"
#include "platform/video/MaskScreen.h"
#include "platform/video/Window.h"

using platform::Graphics;
using platform::Window;

namespace {

class WindowTest : public OnEveryBackEnd<HeadlessPlatformTest> {
protected:
    // The countdown is kept by Window, not by the fixture, so a test that stops halfway through
    // would pass its count on to the next one.
    void TearDown() override { Window::closeAfterPresents(-1); }
    // A fresh session, as after a restart of the game.
    void restart() {
        // Shutdown comes first: a request to close holds for the whole session, and the loop
        // reports 0 again only in a new one. A failed assertion here leaves only this helper, and
        // the calling test runs on.
        ASSERT_EQ(Window::shutdown(), 0);
        ASSERT_TRUE(ensureHeadlessPlatform(backEnd()));
    }
};
KESTRAVA_ON_EVERY_BACK_END(WindowTest);

TEST_P(WindowTest, BackBufferIsTheScreenSizeAndClearsToBlack) {
    // White goes down first, so a clear that did nothing would show.
    Graphics::fillRect(0, 0, kWidth, kHeight, 0xFFFFFF);
    ASSERT_EQ(Window::clear(), 0);
    const auto pixels = screen();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth) * kHeight);
    // Opaque black, alpha byte included. The assertion stops at the first wrong pixel instead of
    // reporting up to 1280 x 960 of them.
    for (std::uint32_t pixel : pixels) ASSERT_EQ(pixel, 0xFF000000u);
    EXPECT_EQ(Window::width(), kWidth);
    EXPECT_EQ(Window::height(), kHeight);
}

TEST_P(WindowTest, ClosesAfterTheGivenNumberOfPresents) {
    inProcessOfItsOwn([&] {
        // With a count of 2, the loop still goes on after the first present and ends after the
        // second.
        Window::closeAfterPresents(2);
        EXPECT_EQ(Window::processMessages(), 0);
        EXPECT_EQ(Window::present(), 0);
        EXPECT_EQ(Window::processMessages(), 0);
        EXPECT_EQ(Window::present(), 0);
        EXPECT_EQ(Window::processMessages(), -1);
        // Asked again without another present: the answer stays -1 and is not used up by reading
        // it.
        EXPECT_EQ(Window::processMessages(), -1);
        Window::closeAfterPresents(-1);
        restart();
        EXPECT_EQ(Window::processMessages(), 0);
    });
}

TEST_P(WindowTest, CloseRequestsAndTerminationSignalsEndTheLoop) {
    inProcessOfItsOwn([&] {
        Window::requestClose();
        EXPECT_EQ(Window::processMessages(), -1);
        restart();
        EXPECT_EQ(Window::processMessages(), 0);
        for (int signal : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(signal);
            std::raise(signal);  // would end the test binary without our handler
            EXPECT_EQ(Window::processMessages(), -1);
            // Without a new session the -1 left by SIGTERM would also satisfy the check for
            // SIGINT.
            restart();
        }
    });
}

TEST_P(WindowTest, ShutdownReleasesHandlesAndResetsDrawState) {
    inProcessOfItsOwn([&] {
        TempFolder folder;
        const int before = Graphics::loadImage(
            writeSolidPng((folder.path() / "w.png").string(), 4, 4, 0xFFFFFFFFu));
        ASSERT_GE(before, 0);
        // Set only to be lost: the last fill of this test sets no blend mode, so a setting that
        // survived the shutdown would show in its pixel.
        Graphics::setBlendMode(platform::BlendAlpha, 0);
        ASSERT_EQ(Window::shutdown(), 0);
        EXPECT_EQ(Window::shutdown(), 0) << "twice is harmless";
        EXPECT_FALSE(Window::isInitialized());

        // Nothing works without the window, and nothing crashes.
        std::vector<std::uint32_t> pixels;
        EXPECT_FALSE(Window::readPixels(pixels));
        EXPECT_EQ(Window::present(), -1);
        EXPECT_EQ(Window::clear(), -1);
        EXPECT_EQ(Graphics::drawImage(0, 0, before, true), -1);
        EXPECT_EQ(Graphics::fillRect(0, 0, 4, 4, 0xFFFFFF), -1);
        EXPECT_EQ(platform::Text::draw(0, 0, "x", 0xFFFFFF), -1);
        EXPECT_EQ(Graphics::loadImage((folder.path() / "w.png").string()), -1);

        ASSERT_TRUE(ensureHeadlessPlatform(backEnd()));
        // The same file again, so only the number can tell the new handle from the old one.
        const int after = Graphics::loadImage((folder.path() / "w.png").string());
        ASSERT_GE(after, 0);
        EXPECT_NE(after, before) << "a stale handle must not name a new picture";
        // The size is not wanted here, only the refusal of the old handle, so both outputs are
        // null.
        EXPECT_EQ(Graphics::getImageSize(before, nullptr, nullptr), -1);
        EXPECT_EQ(Graphics::drawImage(0, 0, before, true), -1);
        Graphics::fillRect(10, 10, 20, 20, 0xFFFFFF);  // opaque again
        EXPECT_EQ(pixelAt(15, 15), 0xFFFFFFFFu);
        EXPECT_EQ(pixelAt(0, 0), 0xFF000000u);
    });
}

// Frames drawn one after another into the same window: each shows what was drawn in it
// and nothing left of the one before, over black or over a picture covering the screen,
// however the marks move.
TEST_P(WindowTest, EachFrameShowsOnlyWhatWasDrawnInIt) {
    TempFolder folder;
    const int cover = Graphics::loadImage(
        writeSolidPng((folder.path() / "cover.png").string(), kWidth, kHeight, 0xFF0000FFu));
    ASSERT_GE(cover, 0);
    struct Frame {
        bool covered;    // the picture first, else black
        int markX;       // a red mark at (markX, 100)
        bool markFirst;  // drawn before the picture, which hides it
    };
    // The order matters, as each frame is checked against what the one before could leave behind:
    // a mark that moves or stays put, a picture that goes away (fourth to fifth frame) and one
    // that returns (sixth to seventh).
    const Frame frames[] = {{true, 100, false}, {true, 300, false},  {true, 300, false},
                            {true, 900, true},  {false, 500, false}, {false, 700, false},
                            {true, 100, false}, {false, 100, false}, {true, 1100, false}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "mark at " << f.markX);
        // Ends the frame of the pass before, so that clear starts a new one. On the first pass it
        // shows the still empty screen.
        Window::present();
        Window::clear();
        auto mark = [&f] { Graphics::fillRect(f.markX, 100, f.markX + 20, 120, 0xFF0000); };
        if (f.markFirst) mark();
        if (f.covered) Graphics::drawImage(0, 0, cover, true);
        if (!f.markFirst) mark();
        const auto pixels = screen();
        const std::uint32_t ground = f.covered ? 0x0000FFu : 0u;
        // These are all the mark positions used above, and x + 10 is the middle of a mark 20 wide.
        // A mark left over from an earlier frame would therefore be hit by one of the samples.
        for (int x : {100, 300, 500, 700, 900, 1100}) {
            const bool marked = x == f.markX && !f.markFirst;
            EXPECT_EQ(rgbAt(pixels, x + 10, 110), marked ? 0xFF0000u : ground) << x;
        }
        // Far below the marks, which end at y 120: the ground must be right there too.
        EXPECT_EQ(rgbAt(pixels, 640, 700), ground);
    }
}

// A window of another shape than the picture, as after the user resized it:
// 1000 x 500 fits the 4:3 picture at 500 / 960 between two black bars.
class WideWindowTest : public OnEveryBackEnd<HeadlessPlatformTest> {
protected:
    static constexpr int kWindowWidth = 1000;
    static constexpr int kWindowHeight = 500;

    // In the test's own process: the window it replaces holds the other tests' pictures.
    void openWideWindow() {
        // The old window has to go before the size is set, because the set-up below opens the new
        // one with it.
        Window::shutdown();
        Window::setResizable(true, true);
        Window::setHeadlessWindowSize(kWindowWidth, kWindowHeight);
        HeadlessPlatformTest::SetUp();
        if (notSetUp()) return;
    }
    // Reads the window as shown, scaled and with its bars, where screen() gives the picture. The
    // size checks matter to at(), which steps through rows of kWindowWidth pixels.
    std::vector<std::uint32_t> window() {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(Window::readWindowPixels(pixels, &width, &height));
        EXPECT_EQ(width, kWindowWidth);
        EXPECT_EQ(height, kWindowHeight);
        return pixels;
    }
    // Drops the top byte, so results compare with plain 0xRRGGBB values. x and y must lie inside
    // the window.
    static std::uint32_t at(const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y) * kWindowWidth + x] & 0xFFFFFF;
    }
};
KESTRAVA_ON_EVERY_BACK_END(WideWindowTest);

TEST_P(WideWindowTest, PictureStaysUndistortedAndCentredBetweenBlackBars) {
    inProcessOfItsOwn([&] {
        openWideWindow();
        // Blue picture with a white square of 480 in its middle.
        Graphics::fillRect(0, 0, kWidth, kHeight, 0x0000FF);
        Graphics::fillRect(400, 240, 880, 720, 0xFFFFFF);
        const auto pixels = window();
        // Each pair starts the wrong way round, so the first match sets both ends. Without any
        // match right stays -1, and the checks below fail.
        int left = kWindowWidth, right = -1, top = kWindowHeight, bottom = -1;
        int pictureLeft = kWindowWidth, pictureRight = -1;
        for (int y = 0; y < kWindowHeight; ++y)
            for (int x = 0; x < kWindowWidth; ++x) {
                const std::uint32_t pixel = at(pixels, x, y);
                if (pixel != 0) {
                    pictureLeft = std::min(pictureLeft, x);
                    pictureRight = std::max(pictureRight, x);
                }
                // Only pure white counts. An edge pixel mixed with blue by the scaling falls
                // outside the square, hence the tolerance of one pixel below.
                if (pixel == 0xFFFFFF) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        // 1280 x 960 at 500 / 960 is 666 x 500, centred: bars of 167 either side.
        EXPECT_NEAR(pictureLeft, 167, 1);
        EXPECT_NEAR(pictureRight, 832, 1);
        // 166 is the last column of the left bar. On the right the picture ends at 167 + 666 - 1 =
        // 832, and 833 is left out because rounding may still colour it.
        for (int y : {0, 250, 499})
            for (int x : {0, 166, 834, 999}) EXPECT_EQ(at(pixels, x, y), 0u) << x << "," << y;
        EXPECT_EQ(at(pixels, 170, 250), 0x0000FFu);
        // The square is still square (250 wide and high) and in the middle.
        EXPECT_NEAR(right - left + 1, 250, 1);
        // 480 * 500 / 960 = 250.
        EXPECT_NEAR(bottom - top + 1, 250, 1);
        // Centres are counted in pixel indexes: columns 0 to 999 have their middle at 499.5, rows
        // 0 to 499 at 249.5.
        EXPECT_NEAR((left + right) / 2.0, 499.5, 1.0);
        EXPECT_NEAR((top + bottom) / 2.0, 249.5, 1.0);

        // The gpu draws at the window's size and keeps no picture at its own; the cpu does.
        std::vector<std::uint32_t> picture;
        if (Window::renderer() == platform::Renderer::Gpu) {
            EXPECT_FALSE(Window::readPixels(picture))
                << "a scaled picture has no pixel-for-pixel copy";
        } else {
            ASSERT_TRUE(Window::readPixels(picture));
            EXPECT_EQ(rgbAt(picture, 640, 480), 0xFFFFFFu);
            // The square starts at column 400, so its left neighbour is still blue: this copy has
            // not been scaled.
            EXPECT_EQ(rgbAt(picture, 399, 480), 0x0000FFu);
        }
    });
}

TEST_P(WideWindowTest, MaskHoldsInAScaledWindow) {
    inProcessOfItsOwn([&] {
        openWideWindow();
        TempFolder folder;
        const int block = platform::MaskScreen::loadMask(
            writeSolidPng((folder.path() / "block.png").string(), 200, 200, 0xFFFFFFFFu));
        ASSERT_GE(block, 0);
        ASSERT_EQ(platform::MaskScreen::create(), 0);
        // Blue before the mask and red after it: blue that remains shows where the mask kept the
        // second fill out.
        Graphics::fillRect(0, 0, kWidth, kHeight, 0x0000FF);
        ASSERT_EQ(platform::MaskScreen::drawMask(400, 400, block, platform::MaskCopyAll), 0);
        Graphics::fillRect(0, 0, kWidth, kHeight, 0xFF0000);
        platform::MaskScreen::setEnabled(false);
        const auto pixels = window();
        // The block covers 208..312 x 208..312 of the window, 167 + 400 * 500 / 960 on.
        const int x = 167 + 208, y = 208;
        EXPECT_EQ(at(pixels, x + 2, y + 2), 0x0000FFu) << "under the mask";
        EXPECT_EQ(at(pixels, x + 100, y + 100), 0x0000FFu);
        EXPECT_EQ(at(pixels, x - 2, y + 50), 0xFF0000u) << "beside it";
        // y + 107 is 315, just below the block's lower edge at 312. The samples keep two or three
        // pixels away from the edges to allow for rounding.
        EXPECT_EQ(at(pixels, x + 50, y + 107), 0xFF0000u);
        EXPECT_EQ(at(pixels, 100, 250), 0u) << "the bars stay black";
    });
}

}  // namespace
