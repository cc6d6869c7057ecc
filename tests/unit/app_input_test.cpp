/*
 * Sets keys and joypad bits through the headless devices and checks the frame counts the game
 * reads from them. A test changes the device state, calls readInput() once for each frame it
 * stands for, then asks Keyboard by key code or Pad by logical input. Both are shared instances
 * whose counts outlive a test, so the fixture clears them before and after each one.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "app/PadInput.h"
#include "platform/input/KeyCode.h"

using namespace platform;

namespace {
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { releaseAllInput(); }
    void TearDown() override { releaseAllInput(); }
    const Keyboard& keyboard = Keyboard::getInstance();
    const Pad& pad = Pad::getInstance();
};
}  // namespace

TEST_F(InputTest, KeyCountsHeldAndReleasedFrames) {
    KeyboardDevice::setHeadlessKey(KeyZ, true);
    for (int expected = 1; expected <= 3; ++expected) {
        readInput();
        EXPECT_EQ(keyboard.getPressingCount(KeyZ), expected);
        EXPECT_EQ(keyboard.getReleasingCount(KeyZ), 0);
    }
    KeyboardDevice::setHeadlessKey(KeyZ, false);
    // The release count starts at 1 in the first frame read with the key up, and the press count
    // drops to 0 in that same frame.
    readInput();
    EXPECT_EQ(keyboard.getPressingCount(KeyZ), 0);
    EXPECT_EQ(keyboard.getReleasingCount(KeyZ), 1);
    readInput();
    EXPECT_EQ(keyboard.getReleasingCount(KeyZ), 2);
}

TEST_F(InputTest, CodesOutsideTheKeyboardAreMinusOne) {
    for (int code : {-1, 256, 1000}) {
        EXPECT_EQ(keyboard.getPressingCount(code), -1) << code;
        EXPECT_EQ(keyboard.getReleasingCount(code), -1) << code;
    }
    // 0 and 255 are the ends of the valid range: an idle key there gives 0, not -1.
    EXPECT_EQ(keyboard.getPressingCount(0), 0);
    EXPECT_EQ(keyboard.getPressingCount(255), 0);
}

TEST_F(InputTest, KeyBindingsReachLogicalInputsWithoutAJoypad) {
    const struct {
        int key;
        int input;
    } bindings[] = {{KeyLeft, Left}, {KeyUp, Up},         {KeyRight, Right}, {KeyDown, Down},
                    {KeyZ, Fire},    {KeyReturn, Fire},   {KeyX, 5},         {KeyLeftShift, Slow},
                    {KeyEscape, 7},  {KeyLeftControl, 8}, {KeyC, 8}};
    for (const auto& binding : bindings) {
        KeyboardDevice::setHeadlessKey(binding.key, true);
        readInput();
        readInput();
        EXPECT_EQ(pad.get(binding.input), 2) << "key " << binding.key;
        // No readInput() follows, so releaseAllInput() has to zero the count itself. A later
        // binding may feed the same input, as KeyZ and KeyReturn both do with Fire.
        releaseAllInput();
        EXPECT_EQ(pad.get(binding.input), 0) << "key " << binding.key;
    }
}

TEST_F(InputTest, SecondKeyOnTheSameInputDoesNotPressAgain) {
    KeyboardDevice::setHeadlessKey(KeyZ, true);
    readInput();
    readInput();
    // At the next read Z has count 3 and Return 1: a sum would give 4, a fresh press 1.
    KeyboardDevice::setHeadlessKey(KeyReturn, true);
    readInput();
    EXPECT_EQ(pad.get(Fire), 3);  // the larger count wins, not a new press
}

TEST_F(InputTest, JoypadButtonCountsAndMergesWithKeys) {
    const int fireButtonBit = 1 << 5;
    JoypadDevice::setHeadlessBits(fireButtonBit);
    for (int expected = 1; expected <= 3; ++expected) {
        readInput();
        EXPECT_EQ(pad.get(Fire), expected);
    }
    JoypadDevice::setHeadlessBits(0);
    readInput();
    EXPECT_EQ(pad.get(Fire), 0);

    // A key held first: the pad bit then keeps counting from the merged value.
    KeyboardDevice::setHeadlessKey(KeyZ, true);
    readInput();
    readInput();
    readInput();
    // Both changes fall between two reads, so no frame sees Fire up: three reads with Z made 3,
    // and the bit alone carries it to 4.
    JoypadDevice::setHeadlessBits(fireButtonBit);
    KeyboardDevice::setHeadlessKey(KeyZ, false);
    readInput();
    EXPECT_EQ(pad.get(Fire), 4);
}

TEST_F(InputTest, JoypadDirectionsMapToInputs) {
    const struct {
        int bits;
        int input;
    } directions[] = {
        {1 << 0, Down}, {1 << 1, Left}, {1 << 2, Right}, {1 << 3, Up}, {1 << 11, Slow}};
    for (const auto& direction : directions) {
        JoypadDevice::setHeadlessBits(direction.bits);
        readInput();
        EXPECT_EQ(pad.get(direction.input), 1) << direction.bits;
        releaseAllInput();
    }
}
