/*
 * Checks the result box shown after a game, both as pixels and as a reaction to input, on every
 * back end. The drawing tests render a Result, read the screen back and compare where lit pixels
 * begin and end with widths measured in the same font. The input tests feed one readInput() to
 * each update(), as a press is recognised by comparing frames. Font size and key state are shared
 * between calls, so the fixture resets the keys and the tests take care when they measure.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameTestSupport.h"
#include "HeadlessPlatform.h"
#include "SceneTestSupport.h"
#include "app/GameScene.h"
#include "platform/input/JoypadDevice.h"
#include "platform/input/KeyCode.h"
#include "platform/input/KeyboardDevice.h"
#include "view/Result.h"

using namespace platform;

namespace {

// The box spans x 340..939, y 280..679.
constexpr Box kInsideBox{341, 281, 939, 679};

class ResultTest : public OnEveryBackEnd<HeadlessPlatformTest> {
protected:
    void SetUp() override {
        HeadlessPlatformTest::SetUp();
        // A skip or failure inside the base SetUp returns from that function alone, so this one
        // has to stop by itself before it uses the platform.
        if (notSetUp()) return;
        useGameFolder();
        releaseAllInput();
        // Without a font there would be no widths to measure and no text to find on the screen.
        ASSERT_TRUE(Text::hasFont());
    }
    void TearDown() override { releaseAllInput(); }

    // Leaves the font size changed, so anything that checks the size left by draw() must run
    // before this.
    static int width(const std::string& text, int size) {
        Text::setFontSize(size);
        return Text::width(text);
    }
    // Horizontal extent of the lit pixels of the text row starting at `y`.
    std::pair<int, int> row(const std::vector<std::uint32_t>& pixels, int y, int height,
                            bool (*lit)(std::uint32_t)) {
        return litSpan(pixels, {kInsideBox.left, y, kInsideBox.right, y + height}, lit);
    }
};
KESTRAVA_ON_EVERY_BACK_END(ResultTest);

bool isWhiteText(std::uint32_t rgb) { return isBrightGrey(rgb); }

}  // namespace

// The opacity swings around 128 with a period of 80: highest at 20, lowest at 60, and 80 and 100
// repeat 0 and 20. Count 40 gives 127 and not 128, so the rounding is pinned too.
TEST(ResultFade, PromptOpacityRunsOverEightyFrames) {
    const struct {
        int count, alpha;
    } cases[] = {{0, 128}, {10, 218}, {20, 256}, {40, 127}, {60, 0}, {80, 128}, {100, 256}};
    for (const auto& c : cases)
        EXPECT_EQ(Result::promptAlpha(c.count), c.alpha) << "count " << c.count;
}

// Praise needs stage 10: stage 9 without a hit still gets none. At stage 10 no hits give one text,
// and one hit or three give the other.
TEST_P(ResultTest, TextsForEveryEnding) {
    const struct {
        int stage, hitsTaken;
        const char* stageLine;
        const char* praise;
    } cases[] = {
        {3, 3, "到達ステージは Lv3 です", ""},
        {0, 3, "到達ステージは Lv0 です", ""},
        {9, 0, "到達ステージは Lv9 です", ""},
        {10, 0, "到達ステージは Lv10 です", "PERFECT！"},
        {10, 1, "到達ステージは Lv10 です", "CONGRATULATIONS！"},
        {10, 3, "到達ステージは Lv10 です", "CONGRATULATIONS！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stageLine + std::string(" after ") + std::to_string(c.hitsTaken) + " hits");
        EnemyManager enemies;
        beatBoss(enemies, c.stage);
        Player player;
        for (int i = 0; i < c.hitsTaken; ++i) player.hit();
        EXPECT_EQ(Result::praise(c.stage, player.getLife()), c.praise);

        // Over a white screen, so the box's darkening shows.
        Window::clear();
        Graphics::fillRect(0, 0, kWidth, kHeight, Graphics::color(255, 255, 255));
        Result().draw(enemies, player);
        // Checked before the first width() call below, which would set the size itself.
        EXPECT_EQ(Text::fontSize(), 16);
        const auto pixels = screen();
        EXPECT_NEAR(redOf(pixels[281 * kWidth + 341]), 55, 2);  // 200/255 black over white
        EXPECT_NEAR(redOf(pixels[679 * kWidth + 939]), 55, 2);
        // Together with the dark corners above, these white pixels fix the right edge at 939 and
        // the bottom at 679, and the left edge to within a pixel.
        EXPECT_EQ(rgbAt(pixels, 339, 281), 0xFFFFFFu);
        EXPECT_EQ(rgbAt(pixels, 940, 679), 0xFFFFFFu);
        EXPECT_EQ(rgbAt(pixels, 341, 680), 0xFFFFFFu);

        // 640 is the middle of the box, (340 + 940) / 2, so half the text width on either side
        // gives the expected ends.
        const int headingWidth = width("- Result -", 32);
        auto heading = row(pixels, 380, 32, isWhiteText);
        EXPECT_NEAR(heading.first, 640 - headingWidth / 2, 4);
        EXPECT_NEAR(heading.second, 640 + headingWidth / 2, 4);

        // Centred on the format text, so the filled-in line starts where the format would.
        const int lineLeft = 640 - width("到達ステージは Lv%d です", 32) / 2;
        auto line = row(pixels, 480, 32, isWhiteText);
        EXPECT_NEAR(line.first, lineLeft, 4);
        EXPECT_NEAR(line.second, lineLeft + width(c.stageLine, 32), 4);

        auto praise = row(pixels, 530, 40, isYellow);
        if (*c.praise == '\0') {
            EXPECT_EQ(praise.first, -1) << "no praise";
        } else {
            // The full-width "！" ends well inside its cell.
            const int praiseWidth = width(c.praise, 32);
            EXPECT_NEAR(praise.first, 640 - praiseWidth / 2, 4);
            EXPECT_LE(praise.second, 640 + praiseWidth / 2);
            EXPECT_GE(praise.second, 640 + praiseWidth / 2 - 24);
        }

        const int promptWidth = width("Zキーを押すとタイトルに戻ります", 16);
        // A new result draws its prompt at opacity 128, which over the box's grey 55 gives about
        // 155. The limit of 120 lies between the two, where a test for bright white could miss the
        // text.
        auto prompt = row(pixels, 630, 16, [](std::uint32_t rgb) { return redOf(rgb) > 120; });
        EXPECT_NEAR(prompt.first, 640 - promptWidth / 2, 3);
        EXPECT_NEAR(prompt.second, 640 + promptWidth / 2, 3);
    }
}

TEST_P(ResultTest, PromptFadesOutAndInWithTheResultFrames) {
    // On black, white text is as bright as its opacity: 128 at the start, 256 capped to 255 after
    // 20 updates, and 0 after 60.
    const struct { int updates, brightest; } cases[] = {{0, 128}, {20, 255}, {60, 0}};
    EnemyManager enemies;
    Player player;
    for (const auto& c : cases) {
        // A new Result for each case, because the count starts at zero and the expected opacity
        // depends on it.
        Result result;
        GameScene::State state = GameScene::ShowingResult;
        for (int i = 0; i < c.updates; ++i) {
            readInput();
            result.update(state);
        }
        ASSERT_EQ(result.getCount(), c.updates);
        Window::clear();
        result.draw(enemies, player);
        const auto pixels = screen();
        int brightest = 0;
        for (int y = 630; y < 646; ++y)
            for (int x = kInsideBox.left; x < kInsideBox.right; ++x)
                brightest =
                    std::max(brightest, redOf(pixels[static_cast<std::size_t>(y) * kWidth + x]));
        EXPECT_NEAR(brightest, c.brightest, 2) << "after " << c.updates << " updates";
    }
}

TEST_P(ResultTest, OnlyAFreshFirePressLeaves) {
    const struct {
        const char* name;
        void (*set)(bool down);
    } inputs[] = {
        {"Z", [](bool down) { KeyboardDevice::setHeadlessKey(KeyZ, down); }},
        {"Return", [](bool down) { KeyboardDevice::setHeadlessKey(KeyReturn, down); }},
        {"joypad button 1", [](bool down) { JoypadDevice::setHeadlessBits(down ? 1 << 5 : 0); }},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        releaseAllInput();
        // Pressed in the last frame of play: it never counts as a press for the result.
        input.set(true);
        // Read before the Result exists, so the key already counts as held when the first update
        // runs.
        readInput();
        Result result;
        GameScene::State state = GameScene::ShowingResult;
        for (int i = 0; i < 30; ++i) {
            readInput();
            result.update(state);
        }
        EXPECT_EQ(state, GameScene::ShowingResult);
        // The release needs a frame of its own; without it the next set(true) would merely
        // continue the old press.
        input.set(false);
        readInput();
        result.update(state);
        EXPECT_EQ(state, GameScene::ShowingResult);
        input.set(true);
        readInput();
        result.update(state);
        EXPECT_EQ(state, GameScene::Leaving);
        // 30 frames held, one released and one pressed: the update that leaves is counted as well.
        EXPECT_EQ(result.getCount(), 32);
    }
}
