#pragma once

namespace platform {

// SDL scancodes (the USB HID usage numbers) to the classic PC key codes of KeyCode.h.
// Internal to src/platform.
class KeyCodeTable {
public:
    // 0 for keys without a classic code.
    static int codeFor(int sdlScancode);
    // The first SDL scancode with that code; 0 for none.
    static int scancodeFor(int code);
};

}  // namespace platform
