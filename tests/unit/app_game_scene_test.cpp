#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "AudioTestSupport.h"
#include "GameTestSupport.h"
#include "HeadlessPlatform.h"
#include "OwnProcess.h"
#include "SceneTestSupport.h"
#include "TempFolder.h"
#include "app/FramePass.h"
#include "app/GameScene.h"
#include "app/Looper.h"
#include "app/TitleScene.h"
#include "music/Music.h"
#include "music/SoundWave.h"
#include "platform/audio/Sound.h"
#include "platform/input/KeyCode.h"
#include "platform/system/Clock.h"
#include "platform/text/Text.h"
#include "platform/video/Window.h"
#include "resource/Image.h"
#include "view/Result.h"

using namespace platform;

namespace {

class GameSceneTest : public ::testing::Test {
protected:
    // The back end the test draws on; Automatic: the default one (cpu, headless).
    virtual platform::Renderer backEnd() const { return platform::Renderer::Automatic; }
    void SetUp() override {
        ASSERT_HEADLESS_PLATFORM_ON(backEnd());
        enterGameFolder();
        ASSERT_GE(Image::getInstance().getBoss(), 0) << "the boss picture gives the boss its size";
        Clock::drive(0);
        releaseAllInput();
    }
    void TearDown() override {
        releaseAllInput();
        Clock::useRealTime();
        useGameFolder();  // not the test's own folder, which goes with the test
    }
    // Where the pictures load from, before anything loads them.
    virtual void enterGameFolder() { useGameFolder(); }
};

// The scene alone, updated only: the logic without the cost of drawing.
class GameSceneLogicTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Music::getInstance().useTrack(audioFixture("tone_44k_stereo_cbr_id3v1.mp3"));
        Parameter parameter;
        parameter.set("MusicNum", 0);
        scene.emplace(&listener, parameter);
    }
    void frame() {
        readInput();
        scene->update();
    }
    void holdFire(bool down) { KeyboardDevice::setHeadlessKey(KeyZ, down); }
    // Plays on until the boss fights, then puts a bullet on the player whenever it can be
    // hit, until `lives` lives are gone.
    void takeLives(int lives) {
        auto player = scene->getPlayer();
        const int target = player->getLife() - lives;
        while (player->getLife() > target) {
            // A boss that does not fight has its bullets dropped before they could hit.
            if (scene->getEnemyManager()->getBoss()->getState() == Boss::Fighting &&
                player->getInvincible() == 0)
                aimBulletAtPlayer(*scene->getBulletManager(), *player);
            frame();
        }
    }

    RecordingListener listener;
    std::optional<GameScene> scene;
};

}  // namespace

TEST_F(GameSceneLogicTest, BothEndConditionsInOneFrameMakeOneChangeAndTheResultShowsLevelTen) {
    auto boss = scene->getEnemyManager()->getBoss();
    auto player = scene->getPlayer();
    takeLives(2);
    // Nine stages, their HP taken between frames.
    while (boss->getStage() < 9 || boss->getState() != Boss::Fighting) {
        if (boss->getState() == Boss::Fighting)
            while (boss->getHp() > 0) boss->damage();
        frame();
    }
    ASSERT_EQ(scene->getState(), GameScene::Playing);
    ASSERT_EQ(player->getLife(), 0);

    // The tenth defeat counts in the boss's next update, the frame in which the beaten
    // boss's bullets are dropped before the judge: a bullet cannot take the last life in
    // that frame, so the hit comes straight from the judge's own call, just before it.
    while (boss->getHp() > 0) boss->damage();
    player->hit();
    frame();
    EXPECT_EQ(boss->getStage(), 10);
    EXPECT_EQ(player->getLife(), -1);
    EXPECT_EQ(scene->getState(), GameScene::ShowingResult);
    EXPECT_EQ(scene->getResult()->getCount(), 0);
    frame();
    EXPECT_EQ(scene->getState(), GameScene::ShowingResult);
    EXPECT_EQ(scene->getResult()->getCount(), 1) << "one result update a frame";
    EXPECT_TRUE(listener.requests.empty());

    Window::clear();
    scene->draw();
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(Window::readPixels(pixels));
    Text::setFontSize(32);
    const int lineLeft = 640 - Text::width("到達ステージは Lv%d です") / 2;
    auto line = litSpan(pixels, {341, 480, 939, 512}, isBrightGrey);
    EXPECT_NEAR(line.second, lineLeft + Text::width("到達ステージは Lv10 です"), 4);
    EXPECT_NE(litSpan(pixels, {341, 530, 939, 570}, isYellow).first, -1) << "CONGRATULATIONS！";
}

TEST_F(GameSceneLogicTest, TheResultFreezesThePlayAndOnlyAFreshPressLeaves) {
    holdFire(true);
    takeLives(3);
    ASSERT_EQ(scene->getState(), GameScene::ShowingResult);
    auto player = scene->getPlayer();
    auto boss = scene->getEnemyManager()->getBoss();
    const float playerY = player->getY(), bossHp = boss->getHp();
    const std::size_t shots = scene->getBulletManager()->getPlayerShot()->getBullets().size();

    for (int i = 0; i < 20; ++i) frame();  // Z still held from the play
    EXPECT_EQ(scene->getState(), GameScene::ShowingResult);
    EXPECT_EQ(player->getY(), playerY);
    EXPECT_EQ(boss->getHp(), bossHp);
    EXPECT_EQ(scene->getBulletManager()->getPlayerShot()->getBullets().size(), shots);

    holdFire(false);
    frame();
    EXPECT_EQ(scene->getState(), GameScene::ShowingResult);
    holdFire(true);
    frame();
    EXPECT_EQ(scene->getState(), GameScene::Leaving);
    EXPECT_TRUE(listener.requests.empty());
    frame();
    ASSERT_EQ(listener.requests.size(), 1u);
    EXPECT_EQ(listener.requests[0].scene, Title);
    EXPECT_TRUE(listener.requests[0].stackClear);
    EXPECT_EQ(listener.requests[0].parameter.get("MusicNum"), -1);
}

namespace {

// Whole games through the real Looper, drawn frame by frame, with scripted keys. They run
// in a folder that holds the game's pictures and tracks but not the background movie: its
// decoding and upload cost most of a headless frame and play no part in a game's course.
class WholeGameTest : public OnEveryBackEnd<GameSceneTest> {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A track that does not load: every rise counter stays 0, so the boss fires only once
        // its group's level reaches 15, and then at the same frames in every run.
        noTracks.touch("silent.mp3", "not an mp3");
        Music::getInstance().scan(noTracks.string());
        SoundWave::analyze(-1, 0);
        looper.emplace();
    }
    TempFolder noTracks;
    void enterGameFolder() override {
        std::filesystem::create_directory(folder.path() / "dat");
        std::filesystem::create_directory_symlink(std::string(KESTRAVA_SOURCE_DIR) + "/dat/image",
                                                  folder.path() / "dat" / "image");
        std::filesystem::create_directory_symlink(std::string(KESTRAVA_SOURCE_DIR) + "/PlayList",
                                                  folder.path() / "PlayList");
        ASSERT_EQ(chdir(folder.string().c_str()), 0);
    }
    void frame() { FramePass::run(*looper); }
    void setKey(int key, bool down) { KeyboardDevice::setHeadlessKey(key, down); }
    void tap(int key) {
        setKey(key, true);
        frame();
        setKey(key, false);
        frame();
    }
    GameScene* game() const { return dynamic_cast<GameScene*>(looper->currentScene()); }
    // Title, then the first track: the game has run one frame when this returns.
    GameScene& startGame() {
        tap(KeyZ);
        tap(KeyZ);
        GameScene* scene = game();
        EXPECT_NE(scene, nullptr);
        return *scene;
    }
    void playWhile(const std::function<bool()>& going, int limit) {
        for (int i = 0; i < limit && going(); ++i) frame();
    }
    // A player who dodges everything the boss fires.
    static bool dodgeAll(GameScene& scene) {
        scene.getBulletManager()->getEnemyShot()->getBullets().clear();
        return true;
    }
    std::vector<std::uint32_t> screen() const {
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(Window::readPixels(pixels));
        return pixels;
    }
    // Fire held since the play: released for a frame, then pressed. Returns the screen of
    // the frame of the press.
    std::vector<std::uint32_t> confirmResult() {
        setKey(KeyZ, false);
        frame();
        EXPECT_EQ(game()->getState(), GameScene::ShowingResult);
        setKey(KeyZ, true);
        frame();
        EXPECT_EQ(game()->getState(), GameScene::Leaving);
        return screen();
    }
    void expectFreshTitleAfter(const std::vector<std::uint32_t>& confirmFrame) {
        // Only the frame-rate text, top left, may show in the frame of the press.
        int lit = 0;
        for (std::size_t i = 40 * kScreenWidth; i < confirmFrame.size(); ++i)
            lit += (confirmFrame[i] & 0xFFFFFF) != 0;
        EXPECT_EQ(lit, 0) << "the frame of the press is empty";
        const int sound = Music::getInstance().getSoundHandle();
        setKey(KeyZ, false);
        frame();
        ASSERT_EQ(looper->depth(), 1u);
        auto* title = dynamic_cast<TitleScene*>(looper->currentScene());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getCounter(), 0);
        auto pixels = screen();
        lit = 0;
        for (std::size_t i = 40 * kScreenWidth; i < pixels.size(); ++i)
            lit += (pixels[i] & 0xFFFFFF) != 0;
        EXPECT_GT(lit, 100000) << "the title picture is drawn in the next frame";
        // Stopped: the track stays where it was.
        const std::int64_t stoppedAt = Sound::position(sound);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(Sound::position(sound), stoppedAt);
    }

    TempFolder folder;
    std::optional<Looper> looper;
};
// Each test in a process of its own: a window made anew for the other back end leaves the
// catalogues' pictures behind.
KESTRAVA_ON_EVERY_BACK_END(WholeGameTest);

constexpr int kLongestGameFrames = 12000;

}  // namespace

TEST_P(WholeGameTest, ShotsBeatTheBossTenTimesWithoutALifeLostForAPerfectThenAFreshTitle) {
    inProcessOfItsOwn([&] {
        GameScene& scene = startGame();
        setKey(KeyZ, true);  // fire all game long, standing under the boss
        playWhile([&] { return dodgeAll(scene) && scene.getState() == GameScene::Playing; },
                  kLongestGameFrames);
        ASSERT_EQ(scene.getState(), GameScene::ShowingResult);
        EXPECT_EQ(scene.getEnemyManager()->getBoss()->getStage(), 10);
        EXPECT_EQ(scene.getPlayer()->getLife(), 2);
        dodgeAll(scene);
        frame();  // Z still held from the play
        EXPECT_EQ(scene.getState(), GameScene::ShowingResult);

        Text::setFontSize(32);
        const int perfectWidth = Text::width("PERFECT！");
        auto praise = litSpan(screen(), {341, 530, 939, 570}, isYellow);
        EXPECT_NEAR(praise.first, 640 - perfectWidth / 2, 4) << "PERFECT！ is shown";
        EXPECT_LE(praise.second, 640 + perfectWidth / 2);
        expectFreshTitleAfter(confirmResult());
    });
}

TEST_P(WholeGameTest, HitsTakingEveryLifeShowTheStageReachedWithoutPraiseThenANewGameStartsAfresh) {
    inProcessOfItsOwn([&] {
        GameScene& scene = startGame();
        setKey(KeyZ, true);
        auto boss = scene.getEnemyManager()->getBoss();
        auto player = scene.getPlayer();
        playWhile(
            [&] {
                return dodgeAll(scene) &&
                       (boss->getStage() < 2 || boss->getState() != Boss::Fighting);
            },
            kLongestGameFrames);
        ASSERT_EQ(boss->getStage(), 2);
        // Bullets put onto the player in the boss's group, as a pattern would fire them.
        playWhile(
            [&] {
                if (player->getInvincible() == 0)
                    aimBulletAtPlayer(*scene.getBulletManager(), *player);
                return scene.getState() == GameScene::Playing;
            },
            kLongestGameFrames);
        ASSERT_EQ(scene.getState(), GameScene::ShowingResult);
        EXPECT_EQ(player->getLife(), -1);
        EXPECT_EQ(boss->getStage(), 2);

        const auto pixels = screen();
        Text::setFontSize(32);
        const int lineLeft = 640 - Text::width("到達ステージは Lv%d です") / 2;
        auto line = litSpan(pixels, {341, 480, 939, 512}, isBrightGrey);
        EXPECT_NEAR(line.first, lineLeft, 4);
        EXPECT_NEAR(line.second, lineLeft + Text::width("到達ステージは Lv2 です"), 4);
        EXPECT_EQ(litSpan(pixels, {0, 0, kScreenWidth, kScreenHeight}, isYellow).first, -1)
            << "no praise";
        expectFreshTitleAfter(confirmResult());

        // Nothing of the last game survives into the next.
        GameScene& next = startGame();
        EXPECT_EQ(next.getState(), GameScene::Playing);
        EXPECT_EQ(next.getPlayer()->getLife(), 2);
        EXPECT_EQ(next.getEnemyManager()->getBoss()->getStage(), 0);
        EXPECT_EQ(next.getEnemyManager()->getBoss()->getState(), Boss::Waiting);
        EXPECT_TRUE(next.getBulletManager()->getEnemyShot()->getBullets().empty());
    });
}
