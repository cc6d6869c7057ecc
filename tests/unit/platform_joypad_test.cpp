#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "HeadlessPlatform.h"
#include "platform/input/JoypadDevice.h"
#include "platform/input/VirtualJoypad.h"
#include "platform/video/Window.h"

using platform::VirtualJoypad;

namespace {

constexpr int kDown = 1 << 0, kLeft = 1 << 1, kRight = 1 << 2, kUp = 1 << 3;
constexpr int button(int k) { return 1 << (4 + k); }
constexpr int kFire = button(1), kSlow = button(7);

// One control of the pad, worked alone, and the bits it gives on a pad read by its driver's
// numbering and on one read by its layout. Both pads number their controls as xpad does.
struct Control {
    const char* what;
    std::function<void(VirtualJoypad&, bool)> work;
    int raw;
    int standard;
};

Control pressButton(const char* what, int which, int raw, int standard) {
    return {what, [which](VirtualJoypad& pad, bool down) { pad.setButton(which, down); }, raw,
            standard};
}
Control pushHat(const char* what, int directions, int bits) {
    return {what, [directions](VirtualJoypad& pad, bool on) { pad.setHat(on ? directions : 0); },
            bits, bits};
}
Control moveAxis(const char* what, int axis, int value, int rest, int raw, int standard) {
    return {what, [=](VirtualJoypad& pad, bool on) { pad.setAxis(axis, on ? value : rest); }, raw,
            standard};
}

// Guide is left out: SDL holds a short guide press down for a quarter of a second.
const Control kControls[] = {
    pressButton("A", VirtualJoypad::A, button(0), kFire),
    pressButton("B", VirtualJoypad::B, kFire, button(0)),
    pressButton("X", VirtualJoypad::X, button(2), button(4)),
    pressButton("Y", VirtualJoypad::Y, button(3), button(2)),
    pressButton("LB", VirtualJoypad::LeftShoulder, button(4), kSlow),
    pressButton("RB", VirtualJoypad::RightShoulder, button(5), kSlow),
    pressButton("Back", VirtualJoypad::Back, button(6), button(3)),
    pressButton("Start", VirtualJoypad::Start, kSlow, button(8)),
    pressButton("left stick press", VirtualJoypad::LeftStick, button(9), button(6)),
    pressButton("right stick press", VirtualJoypad::RightStick, button(10), button(9)),
    pushHat("d-pad down", VirtualJoypad::kHatDown, kDown),
    pushHat("d-pad up-left", VirtualJoypad::kHatUp | VirtualJoypad::kHatLeft, kUp | kLeft),
    moveAxis("stick right", VirtualJoypad::LeftX, 30000, 0, kRight, kRight),
    moveAxis("stick up", VirtualJoypad::LeftY, -30000, 0, kUp, kUp),
    moveAxis("stick left", VirtualJoypad::LeftX, -30000, 0, kLeft, kLeft),
    moveAxis("stick resting off centre", VirtualJoypad::LeftX, -6000, 0, 0, 0),
    moveAxis("right stick", VirtualJoypad::RightX, 30000, 0, 0, 0),
    moveAxis("LT pulled", VirtualJoypad::LeftTrigger, 32767, -32768, 0, button(10)),
    moveAxis("RT pulled", VirtualJoypad::RightTrigger, 32767, -32768, 0, button(11)),
    moveAxis("RT touched", VirtualJoypad::RightTrigger, -16384, -32768, 0, 0),
};

// Device events and new values arrive with the frame's message pump.
int bitsNextFrame() {
    platform::Window::processMessages();
    return platform::JoypadDevice::readConnectedPad();
}

enum Reading { Raw, Standard };

void expectEachControl(VirtualJoypad& pad, Reading reading) {
    ASSERT_TRUE(pad.isPluggedIn());
    EXPECT_EQ(bitsNextFrame(), 0) << "at rest";
    for (const Control& control : kControls) {
        control.work(pad, true);
        EXPECT_EQ(bitsNextFrame(), reading == Raw ? control.raw : control.standard) << control.what;
        control.work(pad, false);
        EXPECT_EQ(bitsNextFrame(), 0) << control.what << " let go";
    }
}

// The real device path, on software pads that SDL sees as plugged in.
class JoypadDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ensureHeadlessPlatform()); }
    void TearDown() override { bitsNextFrame(); }  // the pads' removal is seen
};

TEST_F(JoypadDeviceTest, PadWithAKnownLayoutIsReadByWhereItsButtonsAre) {
    VirtualJoypad pad(VirtualJoypad::Xbox360);
    expectEachControl(pad, Standard);
}

TEST_F(JoypadDeviceTest, JoystickWithoutAMappingKeepsItsDriversNumbering) {
    VirtualJoypad pad(VirtualJoypad::TestPad);
    expectEachControl(pad, Raw);
}

TEST_F(JoypadDeviceTest, UnpluggingAndPluggingBackWhileRunning) {
    auto pad = std::make_unique<VirtualJoypad>(VirtualJoypad::Xbox360);
    pad->setButton(VirtualJoypad::A, true);
    EXPECT_EQ(bitsNextFrame(), kFire);
    pad.reset();  // A still held as it goes
    EXPECT_EQ(bitsNextFrame(), 0);
    EXPECT_EQ(bitsNextFrame(), 0);
    VirtualJoypad other(VirtualJoypad::TestPad);
    other.setButton(VirtualJoypad::LeftShoulder, true);
    EXPECT_EQ(bitsNextFrame(), button(4)) << "read as its own kind";
}

TEST_F(JoypadDeviceTest, TheFirstPadConnectedIsTheOneRead) {
    auto first = std::make_unique<VirtualJoypad>(VirtualJoypad::TestPad);
    EXPECT_EQ(bitsNextFrame(), 0);
    VirtualJoypad second(VirtualJoypad::Xbox360);
    second.setButton(VirtualJoypad::A, true);
    EXPECT_EQ(bitsNextFrame(), 0) << "the second pad is not read";
    first->setButton(VirtualJoypad::Y, true);
    EXPECT_EQ(bitsNextFrame(), button(3));
    first.reset();
    bitsNextFrame();
    EXPECT_EQ(bitsNextFrame(), kFire) << "the pad left over is read once the first goes";
}

// Run by ctest with SDL_GAMECONTROLLERCONFIG giving the test pad an xpad layout
// (tests/CMakeLists.txt): a player's own mapping is honoured.
TEST(JoypadMappingFromEnvironment, PlayersOwnMappingNamesTheButtons) {
    if (!std::getenv("SDL_GAMECONTROLLERCONFIG")) GTEST_SKIP() << "SDL_GAMECONTROLLERCONFIG unset";
    ASSERT_TRUE(ensureHeadlessPlatform());
    VirtualJoypad pad(VirtualJoypad::TestPad);
    expectEachControl(pad, Standard);
}

}  // namespace
