/*
 * Puts a single bullet on course for the player in a running game and compares two runs: with
 * nobody playing it must cost a life, with the bot playing it must not. The fixture readies the
 * platform, clock, input and music before it makes the Looper, newFight brings a game to the boss
 * fight, and frame lets the bot press keys before the game's pass.
 */
#include <gtest/gtest.h>

#include <optional>

#include "AudioTestSupport.h"
#include "Bot.h"
#include "GameTestSupport.h"
#include "HeadlessPlatform.h"
#include "SceneTestSupport.h"
#include "app/FramePass.h"
#include "app/GameScene.h"
#include "app/Looper.h"
#include "app/Pi.h"
#include "music/Music.h"
#include "platform/system/Clock.h"
#include "platform/video/Window.h"
#include "resource/Image.h"

using namespace platform;

namespace {

class SimBotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ensureHeadlessPlatform());
        useGameFolder();
        ASSERT_GE(Image::getInstance().getBoss(), 0);
        // The clock and the input are shared beyond this fixture, which is why TearDown releases
        // the keys and returns to real time.
        Clock::drive(0);
        releaseAllInput();
        Music::getInstance().useTrack(audioFixture("tone_44k_stereo_cbr_id3v1.mp3"));
        looper.emplace();
    }
    void TearDown() override {
        releaseAllInput();
        Clock::useRealTime();
    }
    // A new game, run until the boss fights (its bullets are dropped before that).
    GameScene& newFight(Bot* bot) {
        Parameter parameter;
        parameter.set("MusicNum", 0);
        looper->onSceneChanged(Game, parameter, true);
        // The cast to a reference throws if the current scene is not a GameScene, so a failed
        // scene change cannot go unnoticed.
        auto& game = dynamic_cast<GameScene&>(*looper->currentScene());
        while (game.getEnemyManager()->getBoss()->getState() != Boss::Fighting) frame(bot);
        return game;
    }
    void frame(Bot* bot) {
        // The bot goes first and so decides on what the previous frame left. A null bot means
        // nobody plays.
        if (bot) bot->press(++frames, *looper);
        FramePass::run(*looper);
    }

    // Optional so that it is built at the end of SetUp, not together with the fixture.
    std::optional<Looper> looper;
    // Counts only frames with a bot, and runs on from one fight to the next within a test.
    int frames = 0;
};

}  // namespace

TEST_F(SimBotTest, StepsAsideFromABulletThatWouldHitAStandingPlayer) {
    const struct {
        const char* from;
        // The angle leads from the bullet's start to the player, with y growing downwards: from
        // above, kPi / 2 is straight down; from the right, atan(10 / 150) is about 0.0665, added
        // to kPi.
        float dx, dy, angle;
    } cases[] = {
        {"above", 0.0f, -150.0f, kPi / 2},
        {"the upper left", -110.0f, -110.0f, kPi / 4},
        {"the left", -150.0f, 0.0f, 0.0f},
        {"the right, a little below", 150.0f, 10.0f, kPi + 0.0665f},
    };
    for (const auto& c : cases) {
        // The run without the bot proves that the bullet hits; otherwise a badly aimed one would
        // pass as dodged.
        for (bool withBot : {false, true}) {
            SCOPED_TRACE(std::string("a bullet from ") + c.from +
                         (withBot ? ", the bot playing" : ", nobody playing"));
            Bot bot;
            GameScene& game = newFight(withBot ? &bot : nullptr);
            auto player = game.getPlayer();
            ASSERT_EQ(player->getLife(), 2);
            // Added only once the fight is on, since bullets are dropped before that.
            game.getBulletManager()->getEnemyShot()->getBullets().emplace_back(
                player->getX() + c.dx, player->getY() + c.dy, c.angle, 5.0f, 0, 0, 0);
            for (int i = 0; i < 60; ++i) frame(withBot ? &bot : nullptr);
            EXPECT_EQ(player->getLife(), withBot ? 2 : 1);
        }
    }
}
