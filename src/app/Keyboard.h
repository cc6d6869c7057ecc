#pragma once

#include <array>
#include <cstdint>

#include "resource/Singleton.h"

// How many frames each key has been held, and released.
class Keyboard : public Singleton<Keyboard> {
    friend class Singleton<Keyboard>;

public:
    static constexpr int kKeyCount = 256;

    // Reads the keyboard, then counts what it read.
    bool update();
    // Counts `down` (non-zero: held) as this frame's keys.
    bool update(const std::array<std::uint8_t, kKeyCount>& down);
    // -1 for a code outside 0..255.
    int getPressingCount(int keyCode) const;
    int getReleasingCount(int keyCode) const;

    // All counters, for a replay to carry a game's start over to another run.
    const std::array<std::int32_t, kKeyCount>& pressingCounts() const { return pressingCount; }
    const std::array<std::int32_t, kKeyCount>& releasingCounts() const { return releasingCount; }
    void restore(const std::array<std::int32_t, kKeyCount>& pressing,
                 const std::array<std::int32_t, kKeyCount>& releasing);

private:
    Keyboard() = default;
    std::array<std::int32_t, kKeyCount> pressingCount{};
    std::array<std::int32_t, kKeyCount> releasingCount{};
};
