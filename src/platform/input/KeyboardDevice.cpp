/*
 * Builds the 256 down flags from SDL's keyboard state or, without a real window, from scripted
 * keys. readState() takes that picture and then lays two per-code arrays over it: taps noted by
 * notePressed() and masks set by holdUntilReleased(). A read uses both up, so it affects what the
 * next one returns. typedCharacter() stands apart and only looks up a key's character.
 */
#include "platform/input/KeyboardDevice.h"

#include <SDL.h>

#include "platform/input/KeyCodeTable.h"
#include "platform/video/Window.h"

namespace platform {

namespace {
std::array<std::uint8_t, 256> headlessKeys{};
std::array<bool, 256> heldBack{};
std::array<bool, 256> pressedSinceRead{};

void readDevice(std::array<std::uint8_t, 256>& down) {
    // Without a real window there is no keyboard to read: tests script the keys.
    if (Window::isHeadless() || !Window::isInitialized()) {
        down = headlessKeys;
        return;
    }
    down.fill(0);
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int scancode = 0; scancode < count; ++scancode) {
        const int code = KeyCodeTable::codeFor(scancode);
        // Keys sharing a code (the two backslash positions) must not clear each other.
        if (code != 0 && state[scancode]) down[static_cast<std::size_t>(code)] = 1;
    }
}
}  // namespace

void KeyboardDevice::readState(std::array<std::uint8_t, 256>& down) {
    readDevice(down);
    for (std::size_t code = 0; code < down.size(); ++code) {
        // The noted tap goes in before the mask is checked. A masked key that is tapped again
        // therefore becomes 1, is turned back to 0 and stays masked; the mask goes at the first
        // read that finds the key up.
        if (pressedSinceRead[code]) down[code] = 1;
        pressedSinceRead[code] = false;
        if (!heldBack[code]) continue;
        if (down[code] == 0)
            heldBack[code] = false;
        else
            down[code] = 0;
    }
}

void KeyboardDevice::holdUntilReleased(int code) {
    // Code 0 is refused because KeyCodeTable uses it for keys without a code.
    if (code > 0 && code < 256) heldBack[static_cast<std::size_t>(code)] = true;
}

void KeyboardDevice::notePressed(int code) {
    if (code > 0 && code < 256) pressedSinceRead[static_cast<std::size_t>(code)] = true;
}

char KeyboardDevice::typedCharacter(int code) {
    const int scancode = KeyCodeTable::scancodeFor(code);
    if (scancode == 0) return 0;
    SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    if (key == SDLK_UNKNOWN) {
        // No keymap yet (SDL's video not started): the scancodes' own US letters and digits.
        if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
            key = 'a' + (scancode - SDL_SCANCODE_A);
        else if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
            key = '1' + (scancode - SDL_SCANCODE_1);
        else if (scancode == SDL_SCANCODE_0)
            key = '0';
    }
    if ((key >= 'a' && key <= 'z') || (key >= '0' && key <= '9')) return static_cast<char>(key);
    return 0;
}

void KeyboardDevice::setHeadlessKey(int code, bool down) {
    if (code < 0 || code >= 256) return;
    headlessKeys[static_cast<std::size_t>(code)] = down ? 1 : 0;
}

void KeyboardDevice::releaseAllHeadlessKeys() {
    headlessKeys.fill(0);
    // A tap still waiting here would show its key as down in the next read.
    pressedSinceRead.fill(false);
}

}  // namespace platform
