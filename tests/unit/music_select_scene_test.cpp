/*
 * Drives the music select scene with simulated key taps and checks where the marker lands, how far
 * the list scrolls and what is requested from the listener. Tracks are empty files touched in a
 * temporary folder and scanned into the shared Music instance, so each test scans its own list
 * before pressing keys. The marker is a row on screen (cursor) plus a scroll (offset), and their
 * sum is the track's index. The first group of tests states exact positions for the arrow keys;
 * the second takes the arrows as the reference and compares list keys against them on a twin
 * scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "HeadlessPlatform.h"
#include "SceneTestSupport.h"
#include "TempFolder.h"
#include "music/Music.h"
#include "music/MusicSelectScene.h"
#include "platform/input/KeyCode.h"
#include "platform/text/Text.h"

using namespace platform;

namespace {
// The scene is built before a test scans its tracks, so these tests also rely on it following the
// current Music list. The listener is declared before the scene because the scene is given its
// address.
class MusicSelectTest : public ::testing::Test {
protected:
    // Key state is shared beyond one test: HeldKeyMovesOnce ends with Down still held, which would
    // otherwise leak into the next test.
    void SetUp() override { releaseAllInput(); }
    void TearDown() override { releaseAllInput(); }

    // The two-digit number keeps name order equal to number order, so index 25 is track25.mp3;
    // from 100 tracks on that would no longer hold.
    void useTracks(int count) {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "track%02d.mp3", i);
            folder.touch(name);
        }
        Music::getInstance().scan(folder.string());
        ASSERT_EQ(Music::getInstance().getNum(), count);
    }
    void press(int key, int times) {
        for (int i = 0; i < times; ++i) tapKey(scene, key);
    }
    // Index of the track under the marker: after 25 presses down a list of 30, row 15 plus offset
    // 10. With a short list it can also point past the last track.
    int chosen() const { return scene.getCursor() + scene.getOffset(); }

    TempFolder folder;
    RecordingListener listener;
    MusicSelectScene scene{&listener, Parameter()};
};
}  // namespace

// The marker may rest on the empty rows: with 5 tracks it still goes down to row 19, the last of
// 20, and nothing scrolls. Deciding there must request nothing.
TEST_F(MusicSelectTest, FiveTracksClampAtBothEndsAndRefuseEmptyRows) {
    useTracks(5);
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
    // Each step continues from where the previous one ended. Scrolling happens at row 11 on the
    // way down and at row 9 on the way up, and the offset stops at 10, which is 30 tracks less 20
    // rows.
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
    // Far enough to have scrolled, so that sending the row (15) instead of the index (25) would be
    // caught.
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
    // Starts away from the top: at row 0 an Up that won would be clamped and look like a cancel.
    // Here it would give 1, and a Down that won would give 3.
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
    // The key is never released between these frames, so only the first one sees it newly pressed.
    for (int i = 0; i < 10; ++i) {
        readInput();
        scene.update();
    }
    EXPECT_EQ(scene.getCursor(), 1);
}

TEST_F(MusicSelectTest, LongNamesEndAtTheRowsDashedLine) {
    // This fixture sets up input only; drawing and measuring text need the platform as well.
    ASSERT_TRUE(ensureHeadlessPlatform());
    if (!Text::hasFont()) GTEST_SKIP() << "no font";
    std::string longName;
    for (int i = 0; i < 10; ++i) longName += "とても長い曲名";  // 214 bytes: under NAME_MAX
    folder.touch(longName + ".mp3");
    folder.touch("short.mp3");
    Music::getInstance().scan(folder.string());
    scene.draw();

    // Widths depend on the current font size, so it is set before anything is measured. The dashes
    // start at x 90 and the names at x 100, hence the different offsets below.
    Text::setFontSize(16);
    const int rowEnd = 90 + Text::width(std::string(82, '-'));
    EXPECT_EQ(scene.rowText(0), "short.mp3");
    const std::string& cut = scene.rowText(1);
    EXPECT_NE(cut, longName + ".mp3");
    EXPECT_LE(100 + Text::width(cut), rowEnd);
    // The ellipsis is three bytes in UTF-8, so the last three bytes are the whole character.
    EXPECT_EQ(cut.substr(cut.size() - 3), "…");
    EXPECT_EQ(scene.rowText(2), "項目無し");
}

namespace {
constexpr int kKeyA = 0x1E, kKeyQ = 0x10, kKey2 = 0x03;  // classic key codes

// Two scenes over one list: `keyed` gets a list key, `arrowed` the arrow presses that key
// stands for; both first get the same arrow presses to some marker position.
class ListKeysTest : public ::testing::Test {
protected:
    void SetUp() override { releaseAllInput(); }
    void TearDown() override { releaseAllInput(); }

    // Files from earlier calls stay in the folder, so the count only matches if it was empty
    // before or the new names include the old ones.
    void useNames(const std::vector<std::string>& names) {
        for (const std::string& name : names) folder.touch(name);
        Music::getInstance().scan(folder.string());
        ASSERT_EQ(Music::getInstance().getNum(), static_cast<int>(names.size()));
    }
    static int index(const MusicSelectScene& scene) {
        return scene.getCursor() + scene.getOffset();
    }
    // Arrow presses on `scene` until its marker is on `target`; false if it cannot get there.
    static bool arrowTo(MusicSelectScene& scene, int target) {
        // The index is read again after each tap, as one press moves it by one at most. The limit
        // ends the loop when the marker is clamped short of the target.
        for (int presses = 0; index(scene) != target; ++presses) {
            if (presses > 1000) return false;
            tapKey(scene, index(scene) < target ? KeyDown : KeyUp);
        }
        return true;
    }
    static void expectSame(const MusicSelectScene& keyed, const MusicSelectScene& arrowed,
                           const std::string& what) {
        // Comparing the sum alone would miss a wrong scroll: track 30 of 137 is row 11, offset 19
        // on the way down, but row 9, offset 21 when coming back up from 60.
        EXPECT_EQ(keyed.getCursor(), arrowed.getCursor()) << what;
        EXPECT_EQ(keyed.getOffset(), arrowed.getOffset()) << what;
    }

    TempFolder folder;
    RecordingListener listener;
};
}  // namespace

TEST_F(ListKeysTest, PageHomeAndEndAreTheirArrowPressesFromAnyMarkerPosition) {
    using Arrows = std::function<void(MusicSelectScene&)>;
    auto taps = [](int key, int times) -> Arrows {
        // Captured by value, because the returned function outlives this call's parameters.
        return [=](MusicSelectScene& scene) {
            for (int i = 0; i < times; ++i) tapKey(scene, key);
        };
    };
    auto to = [](int target) -> Arrows {
        return [=](MusicSelectScene& scene) { ASSERT_TRUE(arrowTo(scene, target)); };
    };
    // No tracks, fewer than the 20 rows, exactly a screenful, one more (a scroll of one), and
    // longer lists.
    for (int count : {0, 5, 20, 21, 30, 137}) {
        // A folder for each count, so that the files of the previous list are not scanned again.
        TempFolder list;
        for (int i = 0; i < count; ++i) list.touch("track" + std::to_string(1000 + i) + ".mp3");
        Music::getInstance().scan(list.string());
        ASSERT_EQ(Music::getInstance().getNum(), count);
        const struct {
            int key;
            Arrows arrows;
            const char* name;
        } keys[] = {
            {KeyPageDown, taps(KeyDown, 20), "Page Down"},
            {KeyPageUp, taps(KeyUp, 20), "Page Up"},
            {KeyHome, to(0), "Home"},
            {KeyEnd, to(std::max(count - 1, 0)), "End"},
        };
        // Marker positions as a player reaches them: on the way down, at the bottom, on the
        // way back up (the list scrolls at other rows each way).
        const struct {
            // 200 presses run past the end of the longest list. On the short lists several of
            // these starts leave the marker on an empty row, from which Home and End must still
            // match the arrows.
            int downs, ups;
        } starts[] = {{0, 0},   {3, 0},   {11, 0},   {15, 0}, {40, 0},
                      {200, 0}, {200, 4}, {200, 15}, {60, 30}};
        for (const auto& key : keys)
            for (const auto& start : starts) {
                MusicSelectScene keyed(&listener, Parameter());
                MusicSelectScene arrowed(&listener, Parameter());
                for (MusicSelectScene* scene : {&keyed, &arrowed}) {
                    for (int i = 0; i < start.downs; ++i) tapKey(*scene, KeyDown);
                    for (int i = 0; i < start.ups; ++i) tapKey(*scene, KeyUp);
                }
                tapKey(keyed, key.key);
                key.arrows(arrowed);
                expectSame(keyed, arrowed,
                           std::string(key.name) + ", " + std::to_string(count) + " tracks, " +
                               std::to_string(start.downs) + " down, " + std::to_string(start.ups) +
                               " up");
            }
    }
}

TEST_F(ListKeysTest, ATypedLetterOrDigitGoesToTheNextTrackStartingWithItAndRoundAgain) {
    // Sorted without case: 2…, then a/A…, b…, c…, each initial in both cases.
    std::vector<std::string> names = {"2 Live.mp3"};
    for (char initial : {'a', 'b', 'c'})
        for (int i = 0; i < 12; ++i) {
            // Odd numbers get the capital, giving a10, A11, a12 and so on: the two-digit number,
            // not the case, decides the order within an initial.
            const char shown = i % 2 ? static_cast<char>(initial - 'a' + 'A') : initial;
            char name[16];
            std::snprintf(name, sizeof name, "%c%d.mp3", shown, 10 + i);
            names.push_back(name);
        }
    useNames(names);  // 0: "2 Live", 1..12: a, 13..24: b, 25..36: c
    const struct {
        int start;  // the marker's track before the key
        int key;
        int expected;  // the marker's track after it
    } cases[] = {
        {0, kKeyA, 1},  {1, kKeyA, 2},  {5, kKeyA, 6},   // the next "a" or "A"
        {12, kKeyA, 1}, {30, kKeyA, 1},                  // round past the end
        {0, KeyC, 25},  {36, KeyC, 25}, {26, KeyX, 26},  // nothing starts with x
        {20, kKey2, 0}, {0, kKey2, 0},                   // the only one: stays
        {3, kKeyQ, 3},
    };
    for (const auto& step : cases) {
        MusicSelectScene keyed(&listener, Parameter());
        MusicSelectScene arrowed(&listener, Parameter());
        ASSERT_TRUE(arrowTo(keyed, step.start));
        // The twin walks to the start first and only then to the expected track, since the scroll
        // it ends with depends on the way taken. From 12 to 1 it has to go back up, although the
        // typed key wraps forward.
        ASSERT_TRUE(arrowTo(arrowed, step.start));
        tapKey(keyed, step.key);
        ASSERT_TRUE(arrowTo(arrowed, step.expected));
        const std::string what =
            "key " + std::to_string(step.key) + " from " + std::to_string(step.start);
        EXPECT_EQ(index(keyed), step.expected) << what;
        expectSame(keyed, arrowed, what);
    }
    // Z picks the track under the marker, whatever starts with z.
    folder.touch("zulu.mp3");
    // Adds zulu.mp3 to the list as its last track, so a Z taken as a typed letter would move the
    // marker away from index 0.
    Music::getInstance().scan(folder.string());
    MusicSelectScene scene(&listener, Parameter());
    tapKey(scene, KeyZ);
    EXPECT_EQ(index(scene), 0);
    ASSERT_EQ(listener.requests.size(), 1u);
    EXPECT_EQ(listener.requests[0].parameter.get("MusicNum"), 0);
}

TEST_F(ListKeysTest, TheCounterShowsTheMarkersTrackAndTheCount) {
    useNames({});
    MusicSelectScene scene(&listener, Parameter());
    EXPECT_EQ(scene.counterText(), "- / 0");
    // The same scene is kept over the new scan, so the counter has to follow the list rather than
    // a count taken at construction.
    useNames({"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"});
    EXPECT_EQ(scene.counterText(), "1 / 5");
    tapKey(scene, KeyEnd);
    EXPECT_EQ(scene.counterText(), "5 / 5");
    tapKey(scene, KeyDown);  // onto the empty row below the last track
    EXPECT_EQ(scene.counterText(), "- / 5");
}
