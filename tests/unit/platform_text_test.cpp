/*
 * Draws text on a headless screen and judges it by the number and bounding box of the pixels it
 * leaves, since exact glyph shapes depend on the font. The fixture makes sure a font is there
 * before a test body runs, and its pixel search takes a condition so that letters and outline can
 * be measured apart. The on-screen log is checked both through the screen and through its list of
 * lines, and the repair of broken UTF-8 by comparing strings alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "HeadlessPlatform.h"
#include "platform/text/ScreenLog.h"
#include "platform/text/Text.h"
#include "platform/text/TextCache.h"
#include "platform/text/Utf8Repair.h"
#include "platform/video/Graphics.h"
#include "platform/video/Window.h"

using platform::Text;

namespace {

constexpr platform::Color kWhite = 0xFFFFFF;

// Bounding box of the non-black pixels.
struct Ink {
    int count = 0;
    // Reversed limits, so that the first pixel found sets all four. With no pixel found, left
    // stays greater than right.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

class TextTest : public OnEveryBackEnd<HeadlessPlatformTest> {
protected:
    void SetUp() override {
        HeadlessPlatformTest::SetUp();
        // The base class's set-up may stop early, and its return does not stop this function, so
        // the font is asked for only once the platform is ready.
        if (notSetUp()) return;
        ASSERT_TRUE(Text::hasFont());
    }
    // Reads the whole screen and keeps the pixels the condition accepts. The default ignores the
    // alpha byte and takes any colour but black.
    Ink ink(const std::function<bool(std::uint32_t)>& counts = [](std::uint32_t p) {
        return (p & 0xFFFFFF) != 0;
    }) {
        Ink found;
        const auto pixels = screen();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (!counts(pixels[static_cast<std::size_t>(y) * kWidth + x])) continue;
                ++found.count;
                found.left = std::min(found.left, x);
                found.top = std::min(found.top, y);
                found.right = std::max(found.right, x);
                found.bottom = std::max(found.bottom, y);
            }
        return found;
    }
};
KESTRAVA_ON_EVERY_BACK_END(TextTest);

TEST_P(TextTest, JapaneseTextDrawsFromItsTopLeft) {
    const std::string message = "Zキーを押してください";
    Text::setFontSize(24);
    const int width = Text::width(message);
    // Ten full-width letters and a Latin one at 24 px.
    EXPECT_GE(width, 9 * 24);
    // Ten letters of 24 pixels make 240, and the Z adds less than one more. The limits of 216 and
    // 288 leave room for differences between fonts.
    EXPECT_LE(width, 12 * 24);
    ASSERT_EQ(Text::draw(200, 300, message, kWhite), 0);
    const Ink found = ink();
    EXPECT_GT(found.count, 500);
    EXPECT_GE(found.left, 200);
    EXPECT_GE(found.top, 300);
    EXPECT_LE(found.right, 200 + width);
    EXPECT_LE(found.bottom, 300 + 2 * 24);
}

TEST_P(TextTest, ColourAndEdgeColourAreUsed) {
    Text::draw(100, 100, "Edge", 0xFF0000, 0x00FF00);
    // The thresholds leave out smoothed pixels, where letter and outline mix, so each box is that
    // of nearly pure colour.
    const Ink red = ink([](std::uint32_t p) { return redOf(p) > 200 && greenOf(p) < 50; });
    const Ink green = ink([](std::uint32_t p) { return greenOf(p) > 200 && redOf(p) < 50; });
    EXPECT_GT(red.count, 50);
    EXPECT_GT(green.count, 50);
    // The outline surrounds the letters by one pixel.
    EXPECT_EQ(green.left, red.left - 1);
    EXPECT_EQ(green.right, red.right + 1);
    EXPECT_EQ(ink([](std::uint32_t p) { return blueOf(p) != 0; }).count, 0);

    // The outlined text must go first, or its green pixels would be counted against the plain
    // drawing.
    platform::Window::clear();
    Text::draw(100, 100, "Edge", 0xFF0000);
    EXPECT_EQ(ink([](std::uint32_t p) { return greenOf(p) > 50; }).count, 0) << "no edge asked";
}

TEST_P(TextTest, BlendModeFadesText) {
    platform::Graphics::setBlendMode(platform::BlendAlpha, 0);
    Text::draw(100, 100, "Faded", kWhite);
    EXPECT_EQ(ink().count, 0);
    platform::Graphics::setBlendMode(platform::BlendAlpha, 128);
    Text::draw(100, 100, "Faded", kWhite);
    // White at 128 of 255 comes to about 128 over black, below the limit of 140. The count after
    // it proves the text was drawn at all.
    const Ink brightest = ink([](std::uint32_t p) { return redOf(p) > 140; });
    EXPECT_EQ(brightest.count, 0);
    EXPECT_GT(ink().count, 20);
}

TEST_P(TextTest, InvalidUtf8DrawsWithReplacementMarks) {
    // Holds three broken places: a byte that is never valid, a lead byte followed by a bracket,
    // and a three-byte letter cut off at the end. Their marks make the text wider than its
    // readable letters alone.
    const std::string broken = "ab\xFF\xC3(cd\xE3\x81";
    EXPECT_GT(Text::width(broken), Text::width("ab(cd"));
    ASSERT_EQ(Text::draw(100, 100, broken, kWhite), 0);
    EXPECT_GT(ink().count, 20);
    EXPECT_EQ(Text::draw(100, 100, "", kWhite), 0);
    EXPECT_EQ(Text::width(""), 0);
}

TEST_P(TextTest, FormattedTextMatchesThePlainText) {
    Text::drawFormatted(100, 100, kWhite, "%d fps %s", 60, "ok");
    const Ink formatted = ink();
    platform::Window::clear();
    Text::draw(100, 100, "60 fps ok", kWhite);
    const Ink plain = ink();
    EXPECT_GT(plain.count, 0);
    EXPECT_EQ(formatted.count, plain.count);
    EXPECT_EQ(formatted.right, plain.right);
}

TEST_P(TextTest, CacheStaysBoundedUnderChangingText) {
    // Every number is a new string, so 400 different texts pass through the cache. Its size is
    // checked after the last one.
    for (int i = 0; i < 400; ++i) Text::drawFormatted(0, 0, kWhite, "%d", i);
    EXPECT_LE(platform::TextCache::instance().size(), platform::TextCache::kCapacity);
    // The earliest ones were dropped; they still draw.
    platform::Window::clear();
    Text::draw(100, 100, "0", kWhite);
    EXPECT_GT(ink().count, 0);
}

TEST_P(TextTest, ScreenLogIsDrawnAtPresentOneLineUnderAnother) {
    platform::ScreenLog::print("first\nsecond");
    platform::Window::present();
    const auto pixels = screen();
    // Counts non-black pixels in the first 200 columns, from the top row up to but not including
    // the bottom one.
    auto rowInk = [&](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 200; ++x)
                count += (pixels[static_cast<std::size_t>(y) * kWidth + x] & 0xFFFFFF) != 0;
        return count;
    };
    EXPECT_GT(rowInk(0, 19), 20);
    EXPECT_GT(rowInk(20, 40), 20);
    EXPECT_EQ(rowInk(41, 80), 0);

    platform::ScreenLog::clear();
    platform::Window::clear();
    platform::Window::present();
    EXPECT_EQ(ink().count, 0);
}

TEST(ScreenLog, PrintsJoinUntilANewline) {
    // The log is shared by the whole process, so lines left by another test must go first.
    platform::ScreenLog::clear();
    platform::ScreenLog::print("load %s", "a");
    platform::ScreenLog::print("nd go\n");
    // The leading newline ends an empty line, the next one ends "3", and "last" is listed although
    // no newline has closed it.
    platform::ScreenLog::print("\n%d\nlast", 3);
    EXPECT_EQ(platform::ScreenLog::lines(),
              (std::vector<std::string>{"load and go", "", "3", "last"}));
    platform::ScreenLog::clear();
    EXPECT_TRUE(platform::ScreenLog::lines().empty());
}

TEST(Utf8Repair, ReplacesEachBadSubpartOnce) {
    // U+FFFD, the replacement character, in UTF-8.
    const std::string mark = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // A sequence that begins correctly and breaks off gets one mark: E3 81 is a valid start, so
    // both bytes share it. A byte that cannot continue what came before gets its own: after E0
    // only A0 to BF may follow, so E0 80 AF gives three. In C3 C3 A9 the first lead is replaced
    // and the second still forms a letter.
    const Case cases[] = {
        {"ascii", "abc", "abc"},
        {"japanese", "キーを押す", "キーを押す"},
        {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"stray continuation", "a\x80z", "a" + mark + "z"},
        {"invalid byte", "\xFF", mark},
        {"truncated at end", "a\xE3\x81", "a" + mark},
        {"truncated before ascii", "\xE3\x81z", mark + "z"},
        {"overlong", "\xC0\xAF", mark + mark},
        {"overlong three", "\xE0\x80\xAF", mark + mark + mark},
        {"surrogate", "\xED\xA0\x80", mark + mark + mark},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", mark + mark + mark + mark},
        {"lead then lead", "\xC3\xC3\xA9", mark + "\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::Utf8Repair::repair(c.in), c.out) << c.name;
}

}  // namespace
