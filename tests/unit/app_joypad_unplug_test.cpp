#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "AudioTestSupport.h"
#include "GameRunSupport.h"
#include "HeadlessPlatform.h"
#include "TempFolder.h"
#include "game/BulletManager.h"
#include "game/Player.h"
#include "game/Shot.h"
#include "music/Music.h"
#include "platform/input/JoypadDevice.h"
#include "platform/input/VirtualJoypad.h"
#include "platform/system/Clock.h"

using namespace platform;

namespace {

// A fight driven by a software pad that SDL sees plugged in: the pad's real device path
// feeds the game's pad input each frame, after the message pump has seen the device come
// and go.
class JoypadFightTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ensureHeadlessPlatform());
        linkGameData(gameFolder.path(),
                     [](const std::string& file) { return file.rfind("image/", 0) == 0; });
        ASSERT_EQ(chdir(gameFolder.string().c_str()), 0);
        Clock::drive(0);
        releaseAllInput();
        Music::getInstance().useTrack(audioFixture("tone_44k_stereo_cbr_id3v1.mp3"));
        pad = std::make_unique<VirtualJoypad>(VirtualJoypad::Xbox360);
        ASSERT_TRUE(pad->isPluggedIn());
        // Only now: the game's start loads the catalogues, which need the window and folder.
        run.emplace();
        run->beforeLoop = [this] {
            JoypadDevice::setHeadlessBits(JoypadDevice::readConnectedPad());
            // A player who dodges everything, so no hit takes over its movement.
            if (GameScene* game = run->game())
                game->getBulletManager()->getEnemyShot()->getBullets().clear();
        };
    }
    void TearDown() override {
        pad.reset();
        releaseAllInput();
        Clock::useRealTime();
        ASSERT_EQ(chdir(KESTRAVA_SOURCE_DIR), 0);
    }

    // How far the player moves right in `frames` frames, and how many shots it has then.
    struct Play {
        float moved;
        std::size_t shots;
    };
    Play play(int frames) {
        GameScene* game = run->game();
        const float x = game->getPlayer()->getX();
        for (int i = 0; i < frames; ++i) run->frame();
        EXPECT_EQ(run->game(), game) << "the fight goes on";
        EXPECT_EQ(game->getState(), GameScene::Playing);
        return {game->getPlayer()->getX() - x,
                game->getBulletManager()->getPlayerShot()->getBullets().size()};
    }

    TempFolder gameFolder;
    std::optional<GameRun> run;
    std::unique_ptr<VirtualJoypad> pad;
};

}  // namespace

TEST_F(JoypadFightTest, UnpluggedMidFightTheKeyboardStillPlaysAndPluggingBackWorks) {
    ASSERT_NE(run->startFirstTrack(), nullptr);
    ASSERT_TRUE(run->playIntoTheFight(0));
    // The player starts at the bottom centre: room to go either way.
    pad->setAxis(VirtualJoypad::LeftX, -30000);
    pad->setButton(VirtualJoypad::A, true);
    const Play left = play(10);
    EXPECT_LT(left.moved, 0.0f) << "the stick steers";
    EXPECT_GT(left.shots, 0u) << "A fires";

    pad.reset();  // stick and button still held as it goes
    play(2);
    const Play unplugged = play(10);
    EXPECT_EQ(unplugged.moved, 0.0f) << "nothing held once the pad is gone";
    EXPECT_TRUE(run->fighting());

    KeyboardDevice::setHeadlessKey(KeyRight, true);
    KeyboardDevice::setHeadlessKey(KeyZ, true);
    const Play keys = play(10);
    EXPECT_GT(keys.moved, 0.0f) << "the keyboard steers";
    EXPECT_GT(keys.shots, 0u) << "the keyboard fires";
    releaseAllInput();

    pad = std::make_unique<VirtualJoypad>(VirtualJoypad::Xbox360);
    pad->setAxis(VirtualJoypad::LeftX, -30000);
    play(1);  // the pad is found in the frame after it comes
    EXPECT_LT(play(10).moved, 0.0f) << "the pad plugged back steers again";
}
