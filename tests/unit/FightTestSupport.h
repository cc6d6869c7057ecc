#pragma once

#include <unistd.h>

#include <initializer_list>

#include "HeadlessPlatform.h"
#include "SceneTestSupport.h"
#include "game/Boss.h"
#include "game/EnemyManager.h"
#include "music/Music.h"
#include "platform/input/KeyCode.h"
#include "platform/system/Random.h"

// Game objects on the headless platform, with the shipped pictures and scripted keys.
// Game objects held as fixture members are made after this constructor: the platform is
// up and the game's folder is current by then, so the catalogues load the real files.
class FightTest : public HeadlessPlatformTest {
protected:
    FightTest() {
        EXPECT_TRUE(ensureHeadlessPlatform());
        EXPECT_EQ(chdir(KESTRAVA_SOURCE_DIR), 0);
        Music::getInstance().scan("PlayList");  // other tests may have pointed it elsewhere
    }
    void SetUp() override {
        HeadlessPlatformTest::SetUp();
        releaseAllInput();
    }
    void TearDown() override {
        releaseAllInput();
        platform::Random::setSource({});
        platform::MaskScreen::setEnabled(false);
    }

    // Holds exactly these keys from now on and reads them in, as a frame does.
    static void holdKeys(std::initializer_list<int> keys) {
        platform::KeyboardDevice::releaseAllHeadlessKeys();
        for (int key : keys) platform::KeyboardDevice::setHeadlessKey(key, true);
        readInput();
    }

    // Runs the boss until its fight starts.
    static void updateUntilFighting(Boss& boss) {
        for (int i = 0; i < 1000 && boss.getState() != Boss::Fighting; ++i) boss.update();
        ASSERT_EQ(boss.getState(), Boss::Fighting);
    }
    // Takes every HP the boss has left, as touching shots do.
    static void beat(Boss& boss) {
        while (boss.getHp() > 0) boss.damage();
    }
};
