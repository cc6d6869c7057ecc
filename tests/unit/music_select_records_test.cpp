#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "HeadlessPlatform.h"
#include "SceneTestSupport.h"
#include "TempFolder.h"
#include "music/Music.h"
#include "music/MusicSelectScene.h"
#include "music/TrackLabel.h"
#include "music/TrackRecords.h"
#include "platform/text/Text.h"

using namespace platform;

namespace {

const std::string kLongName =
    "c: a very long track name that runs right to the end of its row, "
    "and further.mp3";

// The list of three tracks, drawn with the records as they are; the screen read back.
class MusicSelectRecordsTest : public HeadlessPlatformTest {
protected:
    void SetUp() override {
        HeadlessPlatformTest::SetUp();
        for (const std::string& name : {std::string("a.mp3"), std::string("b.mp3"), kLongName})
            folder.touch(name);
        Music::getInstance().scan(folder.string());
        ASSERT_EQ(Music::getInstance().getNum(), 3);
    }
    void TearDown() override { TrackRecords::getInstance().close(); }

    std::vector<std::uint32_t> drawn(MusicSelectScene& scene) {
        Window::clear();
        scene.draw();
        return screen();
    }
    static int lineEnd() {
        Text::setFontSize(16);
        return 90 + Text::width(std::string(82, '-'));
    }
    // The text of a row: its 16 pixel high line, above the dashes.
    static Box row(int index, int left, int right) {
        return {left, 150 + 30 * index, right, 150 + 30 * index + 12};
    }

    TempFolder folder;
    RecordingListener listener;
};

}  // namespace

TEST_F(MusicSelectRecordsTest, RecordsShowAtTheRowsRightEndAndMoveNothingElse) {
    MusicSelectScene plain(&listener, Parameter());
    const auto before = drawn(plain);

    TrackRecords::getInstance().open((folder.path() / "records.txt").string());
    TrackRecords::getInstance().offer(0xA, "a.mp3", 10, true);
    TrackRecords::getInstance().offer(0xC, kLongName, 4, false);
    MusicSelectScene scene(&listener, Parameter());
    const auto after = drawn(scene);
    EXPECT_EQ(scene.rowRecord(0), "PERFECT");
    EXPECT_EQ(scene.rowRecord(1), "");  // never played
    EXPECT_EQ(scene.rowRecord(2), "Lv4");

    // Each record ends where the dashed line ends, in the rows' white.
    const int end = lineEnd();
    for (int index : {0, 2}) {
        const int width = Text::width(scene.rowRecord(index));
        const auto [left, right] =
            litSpan(after, row(index, end - width - 8, kScreenWidth), isBrightGrey);
        EXPECT_NEAR(right, end - 1, 2) << "row " << index;
        EXPECT_NEAR(left, end - width, 2) << "row " << index;
    }
    // The long name gives way to the record: it now ends in "…" before it.
    EXPECT_NE(scene.rowText(2), plain.rowText(2));
    EXPECT_TRUE(scene.rowText(2).ends_with(TrackLabel::kEllipsis));
    EXPECT_LT(Text::width(scene.rowText(2)), end - 100 - Text::width("Lv4"));

    // Everything else is pixel for pixel as before: heading, marker, dashes, names.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool recordRow = (y >= 150 && y < 166) || (y >= 210 && y < 226);
            const bool recordArea = recordRow && x >= end - 120;
            const bool shortenedName = y >= 210 && y < 226;
            if (recordArea || shortenedName) continue;
            const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
            ASSERT_EQ(after[i], before[i]) << "at " << x << ", " << y;
        }
    // Row 1 has nothing at its end.
    EXPECT_EQ(litSpan(after, row(1, 400, kScreenWidth), isBrightGrey).first, -1);
}
