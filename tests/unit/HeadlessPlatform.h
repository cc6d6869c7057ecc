#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ScreenSize.h"
#include "platform/text/ScreenLog.h"
#include "platform/text/Text.h"
#include "platform/video/Graphics.h"
#include "platform/video/MaskScreen.h"
#include "platform/video/Window.h"

// Brings up the off-screen window (1280x960) unless it is already up; needs no display.
// Safe to call from every test: a test that shut the window down gets a fresh one.
inline bool ensureHeadlessPlatform() {
    using platform::Window;
    if (Window::isInitialized()) return Window::isHeadless();
    Window::setHeadless(true);
    Window::setScreenMode(kScreenWidth, kScreenHeight, 32, 60);
    return Window::initialize() == 0;
}

// A test on the headless platform, starting from default drawing state and a black screen.
class HeadlessPlatformTest : public ::testing::Test {
protected:
    static constexpr int kWidth = kScreenWidth;
    static constexpr int kHeight = kScreenHeight;

    void SetUp() override {
        ASSERT_TRUE(ensureHeadlessPlatform());
        platform::Graphics::setBlendMode(platform::BlendNone, 255);
        platform::Graphics::setDrawFilter(platform::FilterNearest);
        platform::Text::setFontSize(16);
        platform::MaskScreen::setEnabled(false);
        platform::ScreenLog::clear();
        platform::Window::clear();
    }

    // The back buffer as 0xAARRGGBB.
    std::vector<std::uint32_t> screen() {
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(platform::Window::readPixels(pixels));
        return pixels;
    }
    std::uint32_t pixelAt(int x, int y) {
        return screen()[static_cast<std::size_t>(y) * kWidth + x];
    }

    // Writes a picture whose pixel (x, y) is pixel(x, y) as 0xAARRGGBB.
    static std::string writePng(const std::string& path, int width, int height,
                                const std::function<std::uint32_t(int, int)>& pixel) {
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                argb[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
        EXPECT_EQ(platform::Graphics::savePng(path, argb.data(), width, height), 0) << path;
        return path;
    }
    static std::string writeSolidPng(const std::string& path, int width, int height,
                                     std::uint32_t argb) {
        return writePng(path, width, height, [argb](int, int) { return argb; });
    }
};

// Colour, without alpha, of pixel (x, y) of a screen read back.
inline std::uint32_t rgbAt(const std::vector<std::uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<std::size_t>(y) * kScreenWidth + x] & 0xFFFFFF;
}

// Channels of a 0xAARRGGBB pixel.
inline int redOf(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
inline int greenOf(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
inline int blueOf(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }
