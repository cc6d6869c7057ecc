/*
 * Counts how many frames each key has been held or released. Both updates end in the same loop,
 * and each call counts as one frame; Pad then reads the held counts.
 */
#include "app/Keyboard.h"

#include "platform/input/KeyboardDevice.h"

bool Keyboard::update() {
    std::array<std::uint8_t, kKeyCount> down{};
    platform::KeyboardDevice::readState(down);
    return update(down);
}

bool Keyboard::update(const std::array<std::uint8_t, kKeyCount>& down) {
    for (int i = 0; i < kKeyCount; ++i) {
        // After this step only one of a key's two counters is above zero: three frames held reads
        // 3 and 0, the first frame after release 0 and 1.
        if (down[i] != 0) {
            if (releasingCount[i] > 0) releasingCount[i] = 0;
            ++pressingCount[i];
        } else {
            if (pressingCount[i] > 0) pressingCount[i] = 0;
            ++releasingCount[i];
        }
    }
    return true;
}

int Keyboard::getPressingCount(int keyCode) const {
    if (keyCode < 0 || keyCode >= kKeyCount) return -1;
    return pressingCount[keyCode];
}

int Keyboard::getReleasingCount(int keyCode) const {
    if (keyCode < 0 || keyCode >= kKeyCount) return -1;
    return releasingCount[keyCode];
}

void Keyboard::restore(const std::array<std::int32_t, kKeyCount>& pressing,
                       const std::array<std::int32_t, kKeyCount>& releasing) {
    pressingCount = pressing;
    releasingCount = releasing;
}
