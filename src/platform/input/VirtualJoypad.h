#pragma once

namespace platform {

// A software joypad that SDL treats as a plugged-in device, so tests can drive the
// real pad path: hot-plug, hat, stick and buttons.
class VirtualJoypad {
public:
    static constexpr int kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8;

    static bool plugIn(int axes, int buttons, int hats);
    static void unplug();
    static void setAxis(int axis, int value);  // -32768..32767
    static void setButton(int button, bool down);
    static void setHat(int hat, int directions);  // kHat* bits
};

}  // namespace platform
