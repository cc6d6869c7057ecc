#pragma once

#include <array>
#include <cstdint>

#include "resource/Singleton.h"

// Held-frame counts of the first joypad's bits, with the keyboard's bindings
// folded in, so the game reads one set of inputs whatever the device.
class Pad : public Singleton<Pad> {
    friend class Singleton<Pad>;

public:
    static constexpr int kBitCount = 16;

    // Reads the first joypad, then counts what it read.
    void update();
    // Counts `padBits` as this frame's joypad state, and merges the keyboard.
    void update(int padBits);
    // Held frames of a logical input (PadInput, 0..8).
    int get(int id) const;

    // The counters, for a replay to carry a game's start over to another run.
    const std::array<std::int32_t, kBitCount>& counts() const { return padCount; }
    void restore(const std::array<std::int32_t, kBitCount>& counts) { padCount = counts; }

private:
    Pad();
    void merge();

    std::array<std::int32_t, 16> idArray{};
    std::array<std::int32_t, kBitCount> padCount{};
};
