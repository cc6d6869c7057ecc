#pragma once

#include <array>
#include <cstdint>
#include <optional>

// What one frame of a game read from outside: the keyboard and the joypad as the devices
// were read, and the track position the spectrum analysis used, if it ran.
struct ReplayFrame {
    static constexpr int kPadBits = 16;  // the joypad bits the game counts

    std::array<std::uint8_t, 256> keys{};  // non-zero: down
    int padBits = 0;
    std::optional<std::int64_t> position;
};
