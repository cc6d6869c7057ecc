/*
 * Tests the table that turns key numbers into the game's key codes, and the headless keyboard and
 * joypad, which report what a test has set. The device classes are used through static calls, so
 * their state is shared by every test in the process. For that reason each keyboard test releases
 * the headless keys before it begins and again at its end. The tap test goes one layer higher,
 * through Keyboard, where one update() stands for one frame.
 */
#include <gtest/gtest.h>

#include <set>

#include "HeadlessPlatform.h"
#include "app/Keyboard.h"
#include "platform/input/JoypadDevice.h"
#include "platform/input/KeyCode.h"
#include "platform/input/KeyCodeTable.h"
#include "platform/input/KeyboardDevice.h"
#include "platform/video/Window.h"

using platform::KeyCodeTable;

namespace {

// SDL scancodes are the USB HID keyboard usage numbers.
TEST(KeyCodeTable, MapsKeysToClassicCodes) {
    // The key name serves only as a label when a check fails; usage is the input and code the
    // expected result.
    struct Case {
        const char* key;
        int usage;
        int code;
    };
    // Several pairs differ by 0x80 alone, such as KP 1 (0x4F) and End (0xCF), or Slash (0x35) and
    // KP / (0xB5), so a table that loses the high bit would confuse them. The last three rows
    // require 0 for numbers without a key, including those outside the table.
    const Case cases[] = {
        {"A", 4, 0x1E},
        {"Z", 29, platform::KeyZ},
        {"X", 27, platform::KeyX},
        {"C", 6, platform::KeyC},
        {"1", 30, 0x02},
        {"0", 39, 0x0B},
        {"Return", 40, platform::KeyReturn},
        {"Escape", 41, platform::KeyEscape},
        {"Backspace", 42, 0x0E},
        {"Space", 44, 0x39},
        {"Minus", 45, 0x0C},
        {"Semicolon", 51, 0x27},
        {"Slash", 56, 0x35},
        {"F1", 58, 0x3B},
        {"F10", 67, 0x44},
        {"F11", 68, 0x57},
        {"F12", 69, 0x58},
        {"Insert", 73, 0xD2},
        {"Home", 74, 0xC7},
        {"PageUp", 75, 0xC9},
        {"Delete", 76, 0xD3},
        {"End", 77, 0xCF},
        {"PageDown", 78, 0xD1},
        {"Right", 79, platform::KeyRight},
        {"Left", 80, platform::KeyLeft},
        {"Down", 81, platform::KeyDown},
        {"Up", 82, platform::KeyUp},
        {"KP /", 84, 0xB5},
        {"KP Enter", 88, 0x9C},
        {"KP 1", 89, 0x4F},
        {"KP 0", 98, 0x52},
        {"KP .", 99, 0x53},
        {"LCtrl", 224, platform::KeyLeftControl},
        {"LShift", 225, platform::KeyLeftShift},
        {"LAlt", 226, 0x38},
        {"RCtrl", 228, 0x9D},
        {"RShift", 229, 0x36},
        {"RAlt", 230, 0xB8},
        {"Yen", 137, 0x7D},
        {"unknown", 0, 0},
        {"out of range", 100000, 0},
        {"negative", -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyCodeTable::codeFor(c.usage), c.code) << c.key;
}

TEST(KeyCodeTable, OnlyTheTwoBackslashPositionsShareACode) {
    // A multiset keeps repeated codes, so a count above 1 reveals two keys sharing one. Usages
    // that give 0 have no code and are left out.
    std::multiset<int> codes;
    for (int usage = 0; usage < 512; ++usage)
        if (int code = KeyCodeTable::codeFor(usage)) codes.insert(code);
    EXPECT_GT(codes.size(), 100u) << "the whole keyboard";
    for (int code : codes) {
        // The code of the two backslash positions, the one allowed repeat.
        if (code == 0x2B) continue;
        EXPECT_EQ(codes.count(code), 1u) << std::hex << code;
    }
}

TEST(KeyboardDevice, HeadlessKeysAreWhatTheTestSet) {
    platform::Window::setHeadless(true);
    platform::KeyboardDevice::releaseAllHeadlessKeys();
    platform::KeyboardDevice::setHeadlessKey(platform::KeyZ, true);
    platform::KeyboardDevice::setHeadlessKey(platform::KeyUp, true);
    platform::KeyboardDevice::setHeadlessKey(300, true);  // ignored
    std::array<std::uint8_t, 256> down{};
    platform::KeyboardDevice::readState(down);
    // The whole table is compared, so a stray key anywhere would fail the test.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(down[code] != 0, code == platform::KeyZ || code == platform::KeyUp) << code;
    platform::KeyboardDevice::releaseAllHeadlessKeys();
    platform::KeyboardDevice::readState(down);
    for (int code = 0; code < 256; ++code) EXPECT_EQ(down[code], 0) << code;
}

// A key the window acts on (Return of Alt+Return) stays up for the game until released.
TEST(KeyboardDevice, HeldBackKeyReadsUpUntilReleased) {
    using platform::KeyboardDevice;
    platform::Window::setHeadless(true);
    KeyboardDevice::releaseAllHeadlessKeys();
    std::array<std::uint8_t, 256> down{};
    KeyboardDevice::setHeadlessKey(platform::KeyReturn, true);
    KeyboardDevice::setHeadlessKey(platform::KeyZ, true);
    KeyboardDevice::holdUntilReleased(platform::KeyReturn);
    // Reading repeatedly shows that the hold lasts while the key stays down, not just for the next
    // read.
    for (int frame = 0; frame < 3; ++frame) {
        KeyboardDevice::readState(down);
        EXPECT_EQ(down[platform::KeyReturn], 0) << frame;
        EXPECT_EQ(down[platform::KeyZ], 1) << "other keys are untouched";
    }
    KeyboardDevice::setHeadlessKey(platform::KeyReturn, false);
    // The state is read once while the key is up, so the release is seen before the next press.
    KeyboardDevice::readState(down);
    KeyboardDevice::setHeadlessKey(platform::KeyReturn, true);
    KeyboardDevice::readState(down);
    EXPECT_EQ(down[platform::KeyReturn], 1) << "the next press counts again";
    KeyboardDevice::releaseAllHeadlessKeys();
}

// A key pressed and released between two reads still counts, for exactly one frame;
// a key held across reads counts as before.
TEST(KeyboardDevice, TapShorterThanAFrameCountsForExactlyOneFrame) {
    using platform::KeyboardDevice;
    platform::Window::setHeadless(true);
    KeyboardDevice::releaseAllHeadlessKeys();
    Keyboard& keyboard = Keyboard::getInstance();
    // Keyboard is a single shared object, so one frame with every key up ends any press counted by
    // an earlier test.
    keyboard.update();
    KeyboardDevice::notePressed(platform::KeyZ);  // already up again when the frame reads
    KeyboardDevice::setHeadlessKey(platform::KeyX, true);
    // X is both noted and down, which must still count as one press: 1, 2, 3 rather than a frame
    // too many.
    KeyboardDevice::notePressed(platform::KeyX);  // held
    const struct {
        int zPressing, zReleasing, xPressing;
    } kFrames[] = {{1, 0, 1}, {0, 1, 2}, {0, 2, 3}};
    // Z was never set down, so it counts as pressed in the first frame and its release count then
    // runs 1, 2.
    for (const auto& expected : kFrames) {
        keyboard.update();
        EXPECT_EQ(keyboard.getPressingCount(platform::KeyZ), expected.zPressing);
        EXPECT_EQ(keyboard.getReleasingCount(platform::KeyZ), expected.zReleasing);
        EXPECT_EQ(keyboard.getPressingCount(platform::KeyX), expected.xPressing);
    }
    KeyboardDevice::releaseAllHeadlessKeys();
    // One more frame lets the shared Keyboard see X released before another test uses it.
    keyboard.update();
}

TEST(JoypadDevice, HeadlessBitsAreWhatTheTestSet) {
    platform::Window::setHeadless(true);
    platform::JoypadDevice::setHeadlessBits(0b1001'0101);
    EXPECT_EQ(platform::JoypadDevice::readFirstPad(), 0b1001'0101);
    // Clearing the bits checks that they do not accumulate and leaves no button down for later
    // tests.
    platform::JoypadDevice::setHeadlessBits(0);
    EXPECT_EQ(platform::JoypadDevice::readFirstPad(), 0);
}

}  // namespace
