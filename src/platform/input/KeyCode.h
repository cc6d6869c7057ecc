#pragma once

namespace platform {

// Key codes of the classic PC scan-code set (0..255) that the game indexes keys by.
enum KeyCode : int {
    KeyEscape = 0x01,
    KeyReturn = 0x1C,
    KeyLeftControl = 0x1D,
    KeyLeftShift = 0x2A,
    KeyZ = 0x2C,
    KeyX = 0x2D,
    KeyC = 0x2E,
    KeySpace = 0x39,
    KeyHome = 0xC7,
    KeyUp = 0xC8,
    KeyPageUp = 0xC9,
    KeyLeft = 0xCB,
    KeyRight = 0xCD,
    KeyEnd = 0xCF,
    KeyDown = 0xD0,
    KeyPageDown = 0xD1,
};

}  // namespace platform
