/*
 * Checks how the play list is ordered and how a long track name is shortened for display. The
 * ordering is tested first on the comparison alone, then through a scan of a real folder, because
 * tracks are addressed by their index in the sorted list. The label test measures text with the
 * loaded font, so it runs on the headless platform fixture and is skipped where there is no font.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HeadlessPlatform.h"
#include "TempFolder.h"
#include "music/Music.h"
#include "music/TrackLabel.h"
#include "music/TrackOrder.h"
#include "platform/text/Text.h"

TEST(TrackOrder, PairsCompareAsAFileManagerDoes) {
    const struct {
        const char* first;
        const char* second;
    } ordered[] = {
        {"ambient swell.mp3", "LOUD.MP3"},  // case ignored
        {"LOUD.MP3", "Old Tape.mp3"},
        {"Track 2.mp3", "Track 10.mp3"},   // digits as numbers
        {"Track 9.mp3", "Track 09b.mp3"},  // 9 == 09, then '.' < 'b'
        {"Track 002.mp3", "Track 2.mp3"},  // equal numbers: raw bytes decide
        {"TRACK 1.mp3", "track 1.mp3"},    // equal ignoring case: raw bytes decide
        {"a.mp3", "a1.mp3"},               // a prefix first
        {"x99999999999999999999.mp3", "x100000000000000000000.mp3"},  // beyond 64 bits
        {"zebra.mp3", "\xc3\xa9t\xc3\xa9.mp3"},  // non-ASCII bytes after ASCII letters
        {"b 1 2.mp3", "b 1 10.mp3"},
    };
    // Each pair is tried both ways round, because a comparison that held in both directions could
    // not be used for sorting.
    for (const auto& pair : ordered) {
        EXPECT_TRUE(TrackOrder::less(pair.first, pair.second))
            << pair.first << " < " << pair.second;
        EXPECT_FALSE(TrackOrder::less(pair.second, pair.first))
            << pair.second << " > " << pair.first;
    }
    EXPECT_FALSE(TrackOrder::less("same.mp3", "same.mp3"));
}

TEST(TrackOrder, PlaylistIsSortedNaturallyAndKeepsItsIndices) {
    TempFolder folder;
    const std::vector<std::string> expected = {"ambient swell.mp3", "LOUD.MP3",     "Old Tape.mp3",
                                               "Track 2.mp3",       "Track 10.mp3", "track 11.mp3"};
    // Created in the reverse of the expected order, so a scan that merely kept the order of
    // creation would fail.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) folder.touch(*it);
    Music& music = Music::getInstance();
    // The second scan of the same folder has to replace the list: if it appended, the count would
    // be 12 instead of 6.
    for (int run = 0; run < 2; ++run) {
        music.scan(folder.string());
        ASSERT_EQ(music.getNum(), static_cast<int>(expected.size()));
        for (int i = 0; i < music.getNum(); ++i)
            EXPECT_EQ(music.getName(i), expected[i]) << "run " << run;
    }
}

class TrackLabelTest : public HeadlessPlatformTest {};

TEST_F(TrackLabelTest, LongNamesAreCutBetweenWholeCharactersWithAnEllipsis) {
    if (!platform::Text::hasFont()) GTEST_SKIP() << "no font";
    using platform::Text;
    const std::string shortName = "Neon Kestrel.mp3";
    // A limit equal to the text's own width still counts as fitting, so the name comes back
    // unchanged.
    EXPECT_EQ(TrackLabel::fit(shortName, Text::width(shortName)), shortName);

    std::string longName;
    for (int i = 0; i < 40; ++i) longName += "音楽";  // three bytes a character
    const int maxWidth = 300;
    const std::string label = TrackLabel::fit(longName, maxWidth);
    // Asserted before the subtraction below, which would wrap round if the label were shorter than
    // the ellipsis.
    ASSERT_GT(label.size(), TrackLabel::kEllipsis.size());
    EXPECT_LE(Text::width(label), maxWidth);
    const std::string kept = label.substr(0, label.size() - TrackLabel::kEllipsis.size());
    EXPECT_EQ(label.substr(kept.size()), TrackLabel::kEllipsis);
    EXPECT_EQ(kept.size() % 3, 0u) << "a character was split";
    EXPECT_EQ(longName.compare(0, kept.size(), kept), 0);
    // One character more would not have fitted.
    EXPECT_GT(Text::width(longName.substr(0, kept.size() + 3) + TrackLabel::kEllipsis), maxWidth);

    // With no room for even one character the result is the bare ellipsis, not an empty string.
    EXPECT_EQ(TrackLabel::fit(longName, 1), TrackLabel::kEllipsis);
}
