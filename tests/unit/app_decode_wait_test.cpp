#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "DecodeGate.h"
#include "GameTestSupport.h"
#include "HeadlessPlatform.h"
#include "OwnProcess.h"
#include "SceneTestSupport.h"
#include "app/GameScene.h"
#include "music/Music.h"
#include "music/SoundWave.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"
#include "platform/input/KeyCode.h"
#include "platform/system/Clock.h"
#include "platform/system/Random.h"
#include "resource/Image.h"

using namespace platform;

namespace {

// The boss fights from its 141st update on: the first frame that may wait for the track.
constexpr int kFirstFightingFrame = 141;

// Everything of a playing frame that the rest of the game can see.
struct FrameState {
    float playerX, playerY, bossX, bossY;
    int life, bossState, hp, stage, level;
    std::vector<float> bullets;  // x, y of each of the boss's bullets, in order
    std::size_t shots;
    bool operator==(const FrameState&) const = default;
};

FrameState stateOf(const GameScene& game) {
    const auto& player = *game.getPlayer();
    const auto& boss = *game.getEnemyManager()->getBoss();
    const auto& enemyShot = *game.getBulletManager()->getEnemyShot();
    FrameState state{player.getX(),
                     player.getY(),
                     boss.getX(),
                     boss.getY(),
                     player.getLife(),
                     boss.getState(),
                     boss.getHp(),
                     boss.getStage(),
                     enemyShot.getLevel(),
                     {},
                     game.getBulletManager()->getPlayerShot()->getBullets().size()};
    for (const Bullet& bullet : enemyShot.getBullets()) {
        state.bullets.push_back(bullet.getX());
        state.bullets.push_back(bullet.getY());
    }
    return state;
}

// Games on a real track, with the track's position driven one frame's worth per frame, so
// the analysis, and with it every bullet, depends on the frames alone.
class DecodeWaitTest : public ::testing::Test {
protected:
    // In the test's own process: driving is for the whole process and must come before its
    // first sound, and the tests after it need the device.
    void start() {
        ASSERT_TRUE(Sound::driveByFrames());
        ASSERT_TRUE(ensureHeadlessPlatform());
        useGameFolder();
        ASSERT_GE(Image::getInstance().getBoss(), 0);
        Clock::drive(0);
        Music::getInstance().useTrack(std::string(KESTRAVA_SOURCE_DIR) +
                                      "/PlayList/01 Neon Kestrel.mp3");
    }
    void TearDown() override {
        SoftSound::setBeforeBackgroundDecode({});
        releaseAllInput();
        Clock::useRealTime();
    }

    // Spectrum arrays as a fresh process has them: a failed analysis zeroes the magnitudes,
    // a second one the rise counters.
    static void zeroSpectrum() {
        const int silence = SoftSound::createFromSamples(44100, 1, std::vector<std::int16_t>(256));
        SoundWave::analyze(silence, 256);
        SoundWave::analyze(silence, 256);
        SoftSound::release(silence);
    }

    // A game of `frames` frames, firing all along. `beforeFrame(n, scene)` runs before
    // frame n (from 1), `afterFrame` after it.
    using Hook = std::function<void(int, const GameScene&)>;
    std::vector<FrameState> play(int frames, const Hook& beforeFrame, const Hook& afterFrame) {
        zeroSpectrum();
        Random::seed(11);
        RecordingListener listener;
        Parameter parameter;
        parameter.set("MusicNum", 0);
        GameScene scene(&listener, parameter);
        KeyboardDevice::setHeadlessKey(KeyZ, true);
        std::vector<FrameState> states;
        for (int n = 1; n <= frames && scene.getState() == GameScene::Playing; ++n) {
            beforeFrame(n, scene);
            readInput();
            scene.update();
            Sound::advanceFrame();
            afterFrame(n, scene);
            states.push_back(stateOf(scene));
        }
        return states;
    }
};

}  // namespace

TEST_F(DecodeWaitTest, ASlowDecodeWaitsOnlyInTheFirstFightingFrameAndPlaysTheSameFrames) {
    inProcessOfItsOwn([&] {
        start();
        if (HasFatalFailure()) return;
        const Hook nothing = [](int, const GameScene&) {};
        // Decoded before the first frame.
        const auto instant = play(
            600,
            [](int n, const GameScene&) {
                for (int i = 0; n == 1 && Music::getInstance().isLoading() && i < 20000; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ASSERT_FALSE(Music::getInstance().isLoading());
            },
            nothing);

        // Held back until the frame that starts the fight waits for it.
        auto gate = std::make_shared<DecodeGate>();
        SoftSound::setBeforeBackgroundDecode([gate] { gate->pass(); });
        std::thread opener;
        const auto slow = play(
            600,
            [&](int n, const GameScene& scene) {
                if (n != kFirstFightingFrame) return;
                EXPECT_EQ(scene.getEnemyManager()->getBoss()->getState(), Boss::Waiting);
                opener = std::thread([gate] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    gate->open();
                });
            },
            [](int n, const GameScene& scene) {
                const bool fighting =
                    scene.getEnemyManager()->getBoss()->getState() == Boss::Fighting;
                EXPECT_EQ(fighting, n >= kFirstFightingFrame) << "frame " << n;
                // Had any earlier frame waited, the gate would have let the decoding through.
                EXPECT_EQ(Music::getInstance().isLoading(), !fighting) << "frame " << n;
                if (fighting) {
                    ASSERT_GE(Music::getInstance().getSoundHandle(), 0) << "frame " << n;
                }
            });
        if (opener.joinable()) opener.join();

        ASSERT_EQ(slow.size(), instant.size());
        std::size_t mostBullets = 0;
        for (std::size_t i = 0; i < instant.size(); ++i) {
            ASSERT_TRUE(slow[i] == instant[i]) << "frame " << i + 1 << " differs";
            mostBullets = std::max(mostBullets, instant[i].bullets.size() / 2);
        }
        EXPECT_GT(mostBullets, 50u) << "the track made the boss fire";
    });
}
