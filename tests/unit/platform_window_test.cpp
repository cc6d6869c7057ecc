#include <gtest/gtest.h>

#include <csignal>

#include "HeadlessPlatform.h"
#include "TempFolder.h"
#include "platform/video/Graphics.h"
#include "platform/text/Text.h"
#include "platform/video/Window.h"

using platform::Graphics;
using platform::Window;

namespace {

class WindowTest : public HeadlessPlatformTest {
protected:
    void TearDown() override { Window::closeAfterPresents(-1); }
    // A fresh session, as after a restart of the game.
    void restart() {
        ASSERT_EQ(Window::shutdown(), 0);
        ASSERT_TRUE(ensureHeadlessPlatform());
    }
};

TEST_F(WindowTest, BackBufferIsTheScreenSizeAndClearsToBlack) {
    Graphics::fillRect(0, 0, kWidth, kHeight, 0xFFFFFF);
    ASSERT_EQ(Window::clear(), 0);
    const auto pixels = screen();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth) * kHeight);
    for (std::uint32_t pixel : pixels) ASSERT_EQ(pixel, 0xFF000000u);
    EXPECT_EQ(Window::width(), kWidth);
    EXPECT_EQ(Window::height(), kHeight);
}

TEST_F(WindowTest, ClosesAfterTheGivenNumberOfPresents) {
    Window::closeAfterPresents(2);
    EXPECT_EQ(Window::processMessages(), 0);
    EXPECT_EQ(Window::present(), 0);
    EXPECT_EQ(Window::processMessages(), 0);
    EXPECT_EQ(Window::present(), 0);
    EXPECT_EQ(Window::processMessages(), -1);
    EXPECT_EQ(Window::processMessages(), -1);
    Window::closeAfterPresents(-1);
    restart();
    EXPECT_EQ(Window::processMessages(), 0);
}

TEST_F(WindowTest, CloseRequestsAndTerminationSignalsEndTheLoop) {
    Window::requestClose();
    EXPECT_EQ(Window::processMessages(), -1);
    restart();
    EXPECT_EQ(Window::processMessages(), 0);
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::raise(signal);  // would end the test binary without our handler
        EXPECT_EQ(Window::processMessages(), -1);
        restart();
    }
}

TEST_F(WindowTest, ShutdownReleasesHandlesAndResetsDrawState) {
    TempFolder folder;
    const int before =
        Graphics::loadImage(writeSolidPng((folder.path() / "w.png").string(), 4, 4, 0xFFFFFFFFu));
    ASSERT_GE(before, 0);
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

    ASSERT_TRUE(ensureHeadlessPlatform());
    const int after = Graphics::loadImage((folder.path() / "w.png").string());
    ASSERT_GE(after, 0);
    EXPECT_NE(after, before) << "a stale handle must not name a new picture";
    EXPECT_EQ(Graphics::getImageSize(before, nullptr, nullptr), -1);
    EXPECT_EQ(Graphics::drawImage(0, 0, before, true), -1);
    Graphics::fillRect(10, 10, 20, 20, 0xFFFFFF);  // opaque again
    EXPECT_EQ(pixelAt(15, 15), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(0, 0), 0xFF000000u);
}

}  // namespace
