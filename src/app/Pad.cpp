/*
 * Turns joypad bits and keyboard counts into held-frame counts for the game's logical inputs. An
 * update counts the joypad's bits, then merge raises them to the keyboard's, so Keyboard must
 * already have counted the same frame.
 */
#include "app/Pad.h"

#include <algorithm>

#include "app/Keyboard.h"
#include "platform/input/JoypadDevice.h"
#include "platform/input/KeyCode.h"

using namespace platform;

namespace {
struct KeyBinding {
    int id;
    int keyCode;
};
// Fire and input 8 take two keys each; the largest count wins.
constexpr KeyBinding kKeyBindings[] = {
    {0, KeyLeft}, {1, KeyUp},        {2, KeyRight},  {3, KeyDown},        {4, KeyZ}, {4, KeyReturn},
    {5, KeyX},    {6, KeyLeftShift}, {7, KeyEscape}, {8, KeyLeftControl}, {8, KeyC},
};
}  // namespace

Pad::Pad() {
    // Indexed by logical id, giving the joypad bit: id 4 reads bit 5.
    constexpr std::int32_t bits[] = {1, 3, 2, 0, 5, 4, 11, 12, 8};
    std::copy(std::begin(bits), std::end(bits), idArray.begin());
}

void Pad::update() { update(JoypadDevice::readFirstPad()); }

void Pad::update(int state) {
    for (int i = 0; i < kBitCount; ++i) {
        if (state & (1 << i))
            ++padCount[i];
        else
            padCount[i] = 0;
    }
    merge();
}

void Pad::merge() {
    const Keyboard& keyboard = Keyboard::getInstance();
    for (const KeyBinding& binding : kKeyBindings) {
        // The larger count is written back, so if a key held 5 frames gives way to its joypad
        // button on the next, the count goes on to 6.
        std::int32_t& count = padCount[idArray[binding.id]];
        count = std::max(count, keyboard.getPressingCount(binding.keyCode));
    }
}

int Pad::get(int id) const {
    // Ids 9..15 are unbound; treat them, and anything outside, as never held.
    if (id < 0 || id > 8) return 0;
    return padCount[idArray[id]];
}
