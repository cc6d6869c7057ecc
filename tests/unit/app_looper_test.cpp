#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

#include "HeadlessPlatform.h"
#include "OwnProcess.h"
#include "SceneTestSupport.h"
#include "app/FramePass.h"
#include "app/Looper.h"
#include "app/TitleScene.h"
#include "music/Music.h"
#include "music/MusicSelectScene.h"
#include "platform/input/KeyCode.h"
#include "platform/system/Clock.h"
#include "platform/text/ScreenLog.h"
#include "platform/video/Window.h"

using namespace platform;

namespace {
// The real Looper, frame by frame, in the headless platform with a driven clock.
class LooperFixture : public ::testing::Test {
protected:
    // The back end the test draws on; Automatic: the default one (cpu, headless).
    virtual platform::Renderer backEnd() const { return platform::Renderer::Automatic; }
    void SetUp() override {
        ASSERT_HEADLESS_PLATFORM_ON(backEnd());
        // The game's own folder, with dat/ and PlayList/, before anything loads.
        ASSERT_EQ(chdir(KESTRAVA_SOURCE_DIR), 0);
        Music::getInstance().scan("PlayList");  // other tests may have pointed it elsewhere
        Clock::drive(0);
        releaseAllInput();
        looper.emplace();
    }
    void TearDown() override {
        releaseAllInput();
        Clock::useRealTime();
    }
    void frame() { FramePass::run(*looper); }
    void frameWithKey(int key) {
        KeyboardDevice::setHeadlessKey(key, true);
        frame();
        KeyboardDevice::setHeadlessKey(key, false);
        frame();
    }

    std::optional<Looper> looper;
};
class LooperTest : public OnEveryBackEnd<LooperFixture> {};
// Each test in a process of its own: a window made anew for the other back end leaves the
// catalogues' pictures behind.
KESTRAVA_ON_EVERY_BACK_END(LooperTest);

std::uint32_t pixelAt(int x, int y) {
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(Window::readPixels(pixels));
    return rgbAt(pixels, x, y);
}
}  // namespace

TEST_P(LooperTest, TitleThenMusicSelectThenGameStackUp) {
    inProcessOfItsOwn([&] {
        ASSERT_EQ(looper->depth(), 1u);
        auto* title = dynamic_cast<TitleScene*>(looper->currentScene());
        ASSERT_NE(title, nullptr);
        frame();
        frame();
        EXPECT_EQ(title->getCounter(), 2);

        frameWithKey(KeyZ);
        ASSERT_EQ(looper->depth(), 2u);
        EXPECT_NE(dynamic_cast<MusicSelectScene*>(looper->currentScene()), nullptr);
        EXPECT_EQ(title->getCounter(), 2);  // frozen below the music select

        frameWithKey(KeyReturn);
        EXPECT_EQ(looper->depth(), 3u);  // the shipped tracks make row 0 a real track
    });
}

TEST_P(LooperTest, NewSceneIsDrawnInTheFrameItIsPushed) {
    inProcessOfItsOwn([&] {
        frame();
        std::uint32_t titlePixel = pixelAt(640, 400);
        KeyboardDevice::setHeadlessKey(KeyZ, true);
        frame();
        // The music select scene draws text on black: the title picture is gone at once.
        EXPECT_NE(pixelAt(640, 400), titlePixel);
        EXPECT_EQ(pixelAt(640, 400), 0u);
    });
}

TEST_P(LooperTest, ClearingRequestLeavesOneFreshTitle) {
    inProcessOfItsOwn([&] {
        looper->onSceneChanged(MusicSelect, Parameter(), false);
        Parameter game;
        game.set("MusicNum", 0);
        looper->onSceneChanged(Game, game, false);
        ASSERT_EQ(looper->depth(), 3u);
        looper->onSceneChanged(Title, Parameter(), true);
        ASSERT_EQ(looper->depth(), 1u);
        auto* title = dynamic_cast<TitleScene*>(looper->currentScene());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getCounter(), 0);
    });
}

TEST_P(LooperTest, FrameRateShowsFromFrame121) {
    inProcessOfItsOwn([&] {
        for (int i = 0; i < 120; ++i) frame();
        EXPECT_NE(looper->getFps().getAverage(), 0.0f);
        EXPECT_NEAR(looper->getFps().getAverage(), 60.0f, 1.0f);
    });
}

using LooperDeathTest = LooperFixture;

TEST_F(LooperDeathTest, UnknownSceneShowsTheMessageAndExits99) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The window "closes" after the message has been on screen for a while.
            Window::closeAfterPresents(3);
            looper->onSceneChanged(static_cast<SceneId>(7), Parameter(), false);
        },
        ::testing::ExitedWithCode(99),
        "kestrava: 異常が発生しました。\nkestrava: あるはずのないシーンが呼ばれました\nkestrava: "
        "Looper::onSceneChanged");
}
