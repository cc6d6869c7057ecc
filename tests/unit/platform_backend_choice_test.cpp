/*
 * Checks how a back end is chosen and what the null one does once chosen. The first two tests are
 * plain tables: a setting's text is mapped to a Renderer, and a renderer's name is judged software
 * or not. The last starts the window anew under Renderer::Null, takes a small picture from disk
 * through loading and drawing, and confirms that these calls succeed although no pixels can be
 * read back.
 */
#include <gtest/gtest.h>

#include "HeadlessPlatform.h"
#include "OwnProcess.h"
#include "TempFolder.h"
#include "platform/video/Graphics.h"
#include "platform/video/Window.h"
#include "platform/video/render/BackendChoice.h"

using platform::BackendChoice;
using platform::Renderer;
using platform::Window;

TEST(BackendChoice, TheEnvironmentNamesABackEndOrLeavesTheChoiceToTheGame) {
    // A null value stands for an unset variable. Matching is exact and case-sensitive, so "GPU"
    // and unknown names give Automatic just as unset and empty do.
    const struct {
        const char* value;
        Renderer renderer;
    } cases[] = {{nullptr, Renderer::Automatic}, {"", Renderer::Automatic},
                 {"cpu", Renderer::Cpu},         {"gpu", Renderer::Gpu},
                 {"null", Renderer::Null},       {"GPU", Renderer::Automatic},
                 {"vulkan", Renderer::Automatic}};
    for (const auto& c : cases)
        EXPECT_EQ(BackendChoice::fromEnvironment(c.value), c.renderer)
            << (c.value ? c.value : "unset");
}

// Neither Mesa nor LLVM in a name is enough to count as software: hardware names in the table
// contain them and must still give false.
TEST(BackendChoice, OnlyMesasSoftwareRasterisersCountAsSoftware) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(BackendChoice::isSoftwareRasteriser(c.name), c.software) << c.name;
}

// The null back end runs the game's logic with every picture loaded and nothing drawn.
TEST(NullBackEnd, LoadsPicturesAndRefusesNothingButDrawsNothing) {
    inProcessOfItsOwn([&] {
        Window::shutdown();
        Window::setHeadless(true);
        // Set between shutdown and initialize, so that the window is opened with this back end.
        Window::setRenderer(Renderer::Null);
        ASSERT_EQ(Window::initialize(), 0);
        EXPECT_EQ(Window::renderer(), Renderer::Null);
        TempFolder folder;
        std::vector<std::uint32_t> argb(16, 0xFFFF0000u);
        const std::string path = (folder.path() / "red.png").string();
        ASSERT_EQ(platform::Graphics::savePng(path, argb.data(), 4, 4), 0);
        const int red = platform::Graphics::loadImage(path);
        ASSERT_GE(red, 0);
        int width = 0, height = 0;
        EXPECT_EQ(platform::Graphics::getImageSize(red, &width, &height), 0);
        EXPECT_EQ(width, 4);
        EXPECT_EQ(Window::clear(), 0);
        EXPECT_EQ(platform::Graphics::drawImage(0, 0, red, true), 0);
        EXPECT_EQ(platform::Graphics::drawRotatedImage(50.f, 50.f, 1.0, 0.5, red, true), 0);
        EXPECT_EQ(platform::Graphics::drawImage(0, 0, -1, true), -1)
            << "unknown handles still refused";
        EXPECT_EQ(Window::present(), 0);
        std::vector<std::uint32_t> pixels;
        EXPECT_FALSE(Window::readPixels(pixels)) << "there is no picture to read";
        Window::shutdown();
        Window::setRenderer(Renderer::Automatic);
    });
}
