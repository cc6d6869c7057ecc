#pragma once

namespace platform {

// The joypad state the game reads: bit 0 down, 1 left, 2 right, 3 up, bit 4 + k for button k.
struct JoypadBits {
    static constexpr int kDown = 1 << 0;
    static constexpr int kLeft = 1 << 1;
    static constexpr int kRight = 1 << 2;
    static constexpr int kUp = 1 << 3;
    static constexpr int kButtonCount = 28;  // bits 4..31

    static constexpr int button(int k) { return k >= 0 && k < kButtonCount ? 1 << (4 + k) : 0; }

    // A stick as directions; a diagonal sets two. A resting stick may sit a good way off
    // centre, hence the wide dead zone.
    static constexpr int stick(int x, int y) {
        constexpr int kDeadZone = 32767 * 3 / 10;
        int bits = 0;
        if (y > kDeadZone) bits |= kDown;
        if (x < -kDeadZone) bits |= kLeft;
        if (x > kDeadZone) bits |= kRight;
        if (y < -kDeadZone) bits |= kUp;
        return bits;
    }
};

}  // namespace platform
