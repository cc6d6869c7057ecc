#pragma once

#include <array>
#include <cstdint>

#include "resource/Singleton.h"

// How many frames each key has been held, and released.
class Keyboard : public Singleton<Keyboard> {
    friend class Singleton<Keyboard>;

public:
    static constexpr int kKeyCount = 256;

    bool update();
    // -1 for a code outside 0..255.
    int getPressingCount(int keyCode) const;
    int getReleasingCount(int keyCode) const;

private:
    Keyboard() = default;
    std::array<std::int32_t, kKeyCount> pressingCount{};
    std::array<std::int32_t, kKeyCount> releasingCount{};
};
