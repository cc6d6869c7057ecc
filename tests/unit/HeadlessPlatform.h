#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/Fps.h"
#include "app/ScreenSize.h"
#include "platform/text/ScreenLog.h"
#include "platform/text/Text.h"
#include "platform/video/Graphics.h"
#include "platform/video/MaskScreen.h"
#include "platform/video/Window.h"
#include "resource/Image.h"
#include "resource/ImageBullet.h"
#include "resource/MaskImage.h"

// The game's picture catalogues load once, at their first use, and their handles die with
// the window: after the window is opened anew, they load again, from the game's folder.
// The current folder is kept by descriptor: a test may have left it in a folder since removed.
inline void reloadCataloguesFromTheGameFolder() {
    const int current = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(chdir(KESTRAVA_SOURCE_DIR), 0);
    Image::getInstance().reload();
    ImageBullet::getInstance().reload();
    MaskImage::getInstance().reload();
    if (current >= 0) {
        EXPECT_EQ(fchdir(current), 0);
        close(current);
    }
}

// Brings up the off-screen window (1280x960) unless it is already up; needs no display.
// Safe to call from every test: a test that shut the window down gets a fresh one. With a
// back end named, a window drawn by another one is made anew on it; without, the window
// goes back to the default back end, so a test after one on another back end sees the
// platform as if the other had not run.
inline bool ensureHeadlessPlatform(platform::Renderer backEnd = platform::Renderer::Automatic) {
    using platform::Renderer;
    using platform::Window;
    static Renderer defaultBackEnd = Renderer::Automatic;  // what Automatic chose, once known
    static bool openedBefore = false;
    const Renderer wanted = backEnd == Renderer::Automatic ? defaultBackEnd : backEnd;
    if (Window::isInitialized()) {
        if (!Window::isHeadless()) return false;
        if (Window::renderer() == wanted) return true;
        Window::shutdown();
    }
    Window::setHeadless(true);
    Window::setRenderer(wanted);
    Window::setScreenMode(kScreenWidth, kScreenHeight, 32, Fps::kFramesPerSecond);
    if (Window::initialize() != 0) return false;
    if (wanted == Renderer::Automatic) defaultBackEnd = Window::renderer();
    if (openedBefore) reloadCataloguesFromTheGameFolder();
    openedBefore = true;
    return true;
}

// In a fixture's SetUp: the headless platform on `backEnd`, or the test skipped where the gpu
// back end cannot start (no OpenGL renderer on the machine).
#define ASSERT_HEADLESS_PLATFORM_ON(backEnd)                                       \
    do {                                                                           \
        const platform::Renderer wanted = (backEnd);                               \
        if (!ensureHeadlessPlatform(wanted)) {                                     \
            if (wanted == platform::Renderer::Gpu)                                 \
                GTEST_SKIP() << "the gpu back end does not start on this machine"; \
            FAIL() << "the headless platform does not start";                      \
        }                                                                          \
    } while (false)

// The drawing back ends that every drawing test runs on, one instance each: a suite is made
// a test of each by deriving from OnEveryBackEnd (or taking the back end first in its
// parameter) and KESTRAVA_ON_EVERY_BACK_END.
inline constexpr platform::Renderer kDrawingBackEnds[] = {platform::Renderer::Cpu,
                                                          platform::Renderer::Gpu};
inline std::string backEndName(platform::Renderer backEnd) {
    return backEnd == platform::Renderer::Gpu ? "gpu" : "cpu";
}
#define KESTRAVA_ON_EVERY_BACK_END(suite)                                                 \
    INSTANTIATE_TEST_SUITE_P(BackEnds, suite, testing::ValuesIn(kDrawingBackEnds),        \
                             [](const testing::TestParamInfo<platform::Renderer>& info) { \
                                 return backEndName(info.param);                          \
                             })

// A test on the headless platform, starting from default drawing state and a black screen.
class HeadlessPlatformTest : public ::testing::Test {
protected:
    static constexpr int kWidth = kScreenWidth;
    static constexpr int kHeight = kScreenHeight;

    // The back end the test draws on; Automatic: the default one (cpu, headless).
    virtual platform::Renderer backEnd() const { return platform::Renderer::Automatic; }
    // For a SetUp that goes on after this one's.
    bool notSetUp() const { return IsSkipped() || HasFatalFailure(); }

    void SetUp() override {
        ASSERT_HEADLESS_PLATFORM_ON(backEnd());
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

// `Fixture`, run on every drawing back end (KESTRAVA_ON_EVERY_BACK_END).
template <typename Fixture>
class OnEveryBackEnd : public Fixture, public testing::WithParamInterface<platform::Renderer> {
protected:
    platform::Renderer backEnd() const override { return GetParam(); }
};

// `Fixture`, run on every drawing back end with each of `Case`s: the parameter is the back end
// and the case (testing::Combine(testing::ValuesIn(kDrawingBackEnds), ...)).
template <typename Fixture, typename Case>
class OnEveryBackEndWith
    : public Fixture,
      public testing::WithParamInterface<std::tuple<platform::Renderer, Case>> {
protected:
    platform::Renderer backEnd() const override { return std::get<0>(this->GetParam()); }
    const Case& theCase() const { return std::get<1>(this->GetParam()); }
    // "cpu_name": the back end's and the case's.
public:
    static std::string nameOf(
        const testing::TestParamInfo<std::tuple<platform::Renderer, Case>>& info) {
        return backEndName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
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
