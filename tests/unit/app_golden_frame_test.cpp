#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BulletMix.h"
#include "GameRunSupport.h"
#include "GameTestSupport.h"
#include "HeadlessPlatform.h"
#include "OwnProcess.h"
#include "game/BulletManager.h"
#include "game/Shot.h"
#include "platform/audio/Sound.h"
#include "platform/system/Clock.h"
#include "platform/system/Random.h"
#include "platform/video/Graphics.h"
#include "platform/video/Window.h"

using namespace platform;

// Whole frames of a game played headless (its title, the music select, a fight with the
// movie and 3,000 bullets, the result box) against the pictures in tests/golden/.
//
// The cpu back end must give the same pixels on every run: each channel within 2 of the
// reference. pixman and libyuv pick their SIMD code by the processor, and their paths
// may round a step or two apart; anything a player could see (a picture missing,
// misplaced, turned or blended wrongly, text changed) moves some pixel by far more.
// The gpu back end (llvmpipe here) samples and rounds its own way: it must stay within
// a mean difference of 0.5 per channel of the same references (0.09 measured on
// the fight, 0 on the others).
//
// KESTRAVA_UPDATE_GOLDEN=1 writes the references anew from the cpu back end.
namespace {

constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;
constexpr int kCpuChannelTolerance = 2;
constexpr double kGpuMeanTolerance = 0.5;
constexpr int kBullets = 3000;

std::filesystem::path goldenPath(const std::string& name) {
    return std::filesystem::path(KESTRAVA_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
}

std::vector<std::uint32_t> loadGolden(const std::string& name) {
    const int handle = Graphics::loadImage(goldenPath(name).string());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    if (handle < 0 ||
        Graphics::readImagePixels(handle, pixels.data(), static_cast<int>(pixels.size())) != 0)
        return {};
    return pixels;
}

int channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

void expectMatchesGolden(const std::string& name) {
    SCOPED_TRACE(name);
    std::vector<std::uint32_t> frame;
    ASSERT_TRUE(Window::readPixels(frame));
    const bool cpu = Window::renderer() == Renderer::Cpu;
    if (cpu && std::getenv("KESTRAVA_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(goldenPath(name).parent_path());
        ASSERT_EQ(Graphics::savePng(goldenPath(name).string(), frame.data(), kWidth, kHeight), 0);
        return;
    }
    const std::vector<std::uint32_t> golden = loadGolden(name);
    ASSERT_FALSE(golden.empty()) << goldenPath(name) << " is missing";
    int worst = 0;
    int worstAt = 0;
    double total = 0.0;
    for (std::size_t i = 0; i < frame.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const int difference = std::abs(channel(frame[i], shift) - channel(golden[i], shift));
            total += difference;
            if (difference > worst) {
                worst = difference;
                worstAt = static_cast<int>(i);
            }
        }
    const double mean = total / (3.0 * static_cast<double>(frame.size()));
    std::printf("%s on %s: mean difference %.3f a channel, largest %d\n", name.c_str(),
                Window::describeRenderer().c_str(), mean, worst);
    // Beside the test program, by back end: the cpu and gpu runs may fail at once.
    const std::string drawn = (std::filesystem::path(KESTRAVA_TEST_OUTPUT_DIR) /
                               ("drawn-" + name + (cpu ? "-cpu" : "-gpu") + ".png"))
                                  .string();
    if (cpu) {
        EXPECT_LE(worst, kCpuChannelTolerance)
            << "at " << worstAt % kWidth << "," << worstAt / kWidth << "; drawn: " << drawn;
    } else {
        EXPECT_LE(mean, kGpuMeanTolerance) << "drawn: " << drawn;
    }
    if (::testing::Test::HasFailure()) Graphics::savePng(drawn, frame.data(), kWidth, kHeight);
}

// Drawn in a process of its own, as a player's game starts, whatever ran before: other
// tests play in folders without the movie, the catalogues load once, and the sounds are
// driven by frames, which is for the whole process.
void playFromTitleToResult(platform::Renderer backEnd) {
    ASSERT_TRUE(Sound::driveByFrames());
    ASSERT_TRUE(ensureHeadlessPlatform(backEnd)) << backEndName(backEnd) << " does not start";
    useGameFolder();
    Clock::drive(0);
    Random::seed(1);
    GameRun run;
    run.beforeLoop = [] { Sound::advanceFrame(); };
    for (int i = 0; i < 30; ++i) run.frame();
    expectMatchesGolden("title");

    run.tap(KeyZ);
    run.frame();
    expectMatchesGolden("music-select");

    run.tap(KeyZ);
    ASSERT_NE(run.game(), nullptr);
    ASSERT_TRUE(run.playIntoTheFight(60));
    Shot& bullets = *run.game()->getBulletManager()->getEnemyShot();
    int made = 0;
    run.beforeLoop = [&] {
        Sound::advanceFrame();
        topUpWithPatternMix(bullets, kBullets, made);
    };
    run.frame();
    dropBulletsBeyond(bullets, kBullets);
    // The frame as drawn, with exactly as many bullets as its update left.
    Window::clear();
    run.game()->draw();
    EXPECT_EQ(bullets.getBullets().size(), static_cast<std::size_t>(kBullets));
    expectMatchesGolden("fight");

    run.beforeLoop = [] { Sound::advanceFrame(); };
    beatBoss(*run.game()->getEnemyManager(), 10);
    for (int i = 0; i < 25 && run.game(); ++i) run.frame();
    ASSERT_NE(run.game(), nullptr);
    ASSERT_EQ(run.game()->getState(), GameScene::ShowingResult);
    expectMatchesGolden("result");
}

// On every drawing back end.
class GoldenFrameTest : public testing::TestWithParam<platform::Renderer> {};
KESTRAVA_ON_EVERY_BACK_END(GoldenFrameTest);

}  // namespace

TEST_P(GoldenFrameTest, AGameLooksAsItDidFromTitleToResult) {
    const platform::Renderer backEnd = GetParam();
    inProcessOfItsOwn([backEnd] { playFromTitleToResult(backEnd); });
}
