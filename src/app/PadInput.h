#pragma once

// The game's logical inputs, each bound to a joypad bit and keyboard keys.
enum PadInput : int {
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    Fire = 4,
    Slow = 6,
};
