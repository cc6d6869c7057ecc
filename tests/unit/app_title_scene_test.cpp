/*
 * Drives the title scene with headless input and records the scene changes it asks for. Input is
 * read before an update, and only a key newly down since the previous read may start the game.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "app/TitleScene.h"
#include "platform/input/KeyCode.h"

using namespace platform;

TEST(TitleScene, PromptAlphaFollowsTheSineWave) {
    // One wave lasts 80 counts around 128: count 20 peaks at 256 and 60 falls to 0. At 40 the sine
    // lands just below zero and truncation gives 127.
    const struct {
        int counter;
        int alpha;
    } cases[] = {{0, 128}, {10, 218}, {20, 256}, {40, 127}, {60, 0}, {80, 128}};
    for (const auto& c : cases) EXPECT_EQ(TitleScene::promptAlpha(c.counter), c.alpha) << c.counter;
}

class TitleSceneTest : public ::testing::Test {
protected:
    void SetUp() override { releaseAllInput(); }
    void TearDown() override { releaseAllInput(); }
    RecordingListener listener;
    TitleScene scene{&listener, Parameter()};
};

TEST_F(TitleSceneTest, ZGoingDownOpensMusicSelectWithoutCounting) {
    readInput();
    scene.update();
    readInput();
    scene.update();
    EXPECT_EQ(scene.getCounter(), 2);

    KeyboardDevice::setHeadlessKey(KeyZ, true);
    readInput();
    scene.update();
    ASSERT_EQ(listener.requests.size(), 1u);
    EXPECT_EQ(listener.requests[0].scene, MusicSelect);
    EXPECT_FALSE(listener.requests[0].stackClear);
    EXPECT_EQ(scene.getCounter(), 2);
}

TEST_F(TitleSceneTest, HeldZDoesNotStartUntilPressedAgain) {
    KeyboardDevice::setHeadlessKey(KeyZ, true);
    readInput();  // held over from before the title
    // The second read sees Z down both times, so it is no longer a new press.
    readInput();
    scene.update();
    scene.update();
    EXPECT_TRUE(listener.requests.empty());
    KeyboardDevice::setHeadlessKey(KeyZ, false);
    readInput();
    scene.update();
    tapKey(scene, KeyZ);
    EXPECT_EQ(listener.requests.size(), 1u);
}

TEST_F(TitleSceneTest, ReturnAndJoypadDoNotStart) {
    tapKey(scene, KeyReturn);
    JoypadDevice::setHeadlessBits(1 << 5);
    readInput();
    scene.update();
    EXPECT_TRUE(listener.requests.empty());
}
