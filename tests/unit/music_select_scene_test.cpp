/*
 * Drives the track selection scene with simulated key presses and checks its marker, its scrolling
 * and the request it sends on a decision. The marker's row plus the scroll offset gives the track
 * index, and that sum is what the scene hands to its listener. The fixture makes the scene before
 * a test scans its folder, so the scene has to take its tracks from the shared Music instance as
 * it runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "HeadlessPlatform.h"
#include "SceneTestSupport.h"
#include "TempFolder.h"
#include "music/Music.h"
#include "music/MusicSelectScene.h"
#include "platform/input/KeyCode.h"
#include "platform/text/Text.h"

using namespace platform;

namespace {
class MusicSelectTest : public ::testing::Test {
protected:
    // Key state outlives a test, so it is released on both sides; a key left down by the held-key
    // test would otherwise reach the next one.
    void SetUp() override { releaseAllInput(); }
    void TearDown() override { releaseAllInput(); }

    void useTracks(int count) {
        for (int i = 0; i < count; ++i) {
            char name[32];
            // Two digits with a leading zero make the sorted order match the index, so track 25 is
            // track25.mp3.
            std::snprintf(name, sizeof name, "track%02d.mp3", i);
            folder.touch(name);
        }
        Music::getInstance().scan(folder.string());
        ASSERT_EQ(Music::getInstance().getNum(), count);
    }
    void press(int key, int times) {
        for (int i = 0; i < times; ++i) tapKey(scene, key);
    }
    int chosen() const { return scene.getCursor() + scene.getOffset(); }

    TempFolder folder;
    RecordingListener listener;
    // Declared after listener because it is given that member's address.
    MusicSelectScene scene{&listener, Parameter()};
};
}  // namespace

TEST_F(MusicSelectTest, FiveTracksClampAtBothEndsAndRefuseEmptyRows) {
    useTracks(5);
    // The marker runs over all 20 rows, even the 15 without a track, and stops on row 19. Deciding
    // there must send nothing.
    press(KeyDown, 25);
    EXPECT_EQ(scene.getCursor(), 19);
    EXPECT_EQ(scene.getOffset(), 0);
    tapKey(scene, KeyZ);
    EXPECT_TRUE(listener.requests.empty());
    press(KeyUp, 30);
    EXPECT_EQ(scene.getCursor(), 0);
}

TEST_F(MusicSelectTest, ThirtyTracksScrollAroundTheMiddleRows) {
    useTracks(30);
    // Each step goes on from where the last one ended. With 30 tracks and 20 rows the offset can
    // reach 10; going down the list scrolls while the marker is on row 11, going up while it is on
    // row 9.
    const struct {
        int key, presses, cursor, offset;
    } steps[] = {
        {KeyDown, 11, 11, 0},   // marker moves to row 11
        {KeyDown, 10, 11, 10},  // then the list scrolls under it
        {KeyDown, 8, 19, 10},   // last track reached: the marker moves on
        {KeyDown, 3, 19, 10},   // and stays on the last row
        {KeyUp, 10, 9, 10},     // up to row 9
        {KeyUp, 10, 9, 0},      // scrolls back to the first track
        {KeyUp, 12, 0, 0},      // then moves up to row 0
    };
    for (const auto& step : steps) {
        press(step.key, step.presses);
        EXPECT_EQ(scene.getCursor(), step.cursor) << "after " << step.presses;
        EXPECT_EQ(scene.getOffset(), step.offset) << "after " << step.presses;
    }
}

TEST_F(MusicSelectTest, DecideSendsTheIndexOfTheRowShown) {
    useTracks(30);
    // 11 presses move the marker, 10 scroll and 4 move it again: row 15 plus offset 10 is track
    // 25.
    press(KeyDown, 25);
    ASSERT_EQ(chosen(), 25);
    tapKey(scene, KeyReturn);
    ASSERT_EQ(listener.requests.size(), 1u);
    EXPECT_EQ(listener.requests[0].scene, Game);
    EXPECT_FALSE(listener.requests[0].stackClear);
    EXPECT_EQ(listener.requests[0].parameter.get("MusicNum"), 25);
    EXPECT_EQ(Music::getInstance().getName(25), "track25.mp3");
}

TEST_F(MusicSelectTest, DownThenUpInOneFrameCancels) {
    useTracks(5);
    // Row 2 leaves room both ways. From row 0 the up move could be swallowed by the clamp and the
    // result would depend on which key is handled first.
    press(KeyDown, 2);
    KeyboardDevice::setHeadlessKey(KeyDown, true);
    KeyboardDevice::setHeadlessKey(KeyUp, true);
    readInput();
    scene.update();
    EXPECT_EQ(scene.getCursor(), 2);
}

TEST_F(MusicSelectTest, HeldKeyMovesOnce) {
    useTracks(5);
    KeyboardDevice::setHeadlessKey(KeyDown, true);
    // Ten frames with the key down and no release between them count as one press.
    for (int i = 0; i < 10; ++i) {
        readInput();
        scene.update();
    }
    EXPECT_EQ(scene.getCursor(), 1);
}

TEST_F(MusicSelectTest, LongNamesEndAtTheRowsDashedLine) {
    ASSERT_TRUE(ensureHeadlessPlatform());
    if (!Text::hasFont()) GTEST_SKIP() << "no font";
    std::string longName;
    for (int i = 0; i < 10; ++i) longName += "とても長い曲名";  // 214 bytes: under NAME_MAX
    folder.touch(longName + ".mp3");
    folder.touch("short.mp3");
    Music::getInstance().scan(folder.string());
    scene.draw();

    // Text width depends on the current font size, so it is set before measuring.
    Text::setFontSize(16);
    const int rowEnd = 90 + Text::width(std::string(82, '-'));
    EXPECT_EQ(scene.rowText(0), "short.mp3");
    const std::string& cut = scene.rowText(1);
    EXPECT_NE(cut, longName + ".mp3");
    // Names start at x 100, ten pixels right of the dashed line's start at 90.
    EXPECT_LE(100 + Text::width(cut), rowEnd);
    // The ellipsis takes three bytes in UTF-8.
    EXPECT_EQ(cut.substr(cut.size() - 3), "…");
    EXPECT_EQ(scene.rowText(2), "項目無し");
}
