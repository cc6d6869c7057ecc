#pragma once

#include <array>
#include <cstdint>

namespace platform {

// The whole keyboard as 256 down flags indexed by KeyCode values.
// Headless, the keys are whatever a test set.
class KeyboardDevice {
public:
    static void readState(std::array<std::uint8_t, 256>& down);
    static void setHeadlessKey(int code, bool down);
    static void releaseAllHeadlessKeys();
    // The key reads as up until it is next released (keys the window acts on itself).
    static void holdUntilReleased(int code);
    // A key went down: the next read has it down even if it is already up again, so a tap
    // shorter than a frame still reaches the game, for exactly one frame.
    static void notePressed(int code);
    // The letter (lower case) or digit the key types in the keyboard layout in use, so that
    // a name can be found by typing; 0 for any other key. Digits are the main row's on every
    // layout; without a window, the keys type what they do on a US keyboard.
    static char typedCharacter(int code);
};

}  // namespace platform
