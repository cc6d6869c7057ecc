#include "platform/input/JoypadConnection.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int kDownBit = 1 << 0;
constexpr int kLeftBit = 1 << 1;
constexpr int kRightBit = 1 << 2;
constexpr int kUpBit = 1 << 3;
constexpr int kFirstButtonBit = 4;
constexpr int kButtonCount = 28;  // bits 4..31
// A resting stick may sit a good way off centre.
constexpr int kDeadZone = 32767 * 3 / 10;

}  // namespace

JoypadConnection& JoypadConnection::instance() {
    static JoypadConnection connection;
    return connection;
}

void JoypadConnection::handleDeviceEvent(const SDL_Event& event) {
    if (event.type == SDL_JOYDEVICEADDED && !joystick_) {
        joystick_ = SDL_JoystickOpen(event.jdevice.which);
    } else if (event.type == SDL_JOYDEVICEREMOVED && joystick_ &&
               SDL_JoystickInstanceID(joystick_) == event.jdevice.which) {
        close();
        openFirstAvailable();
    }
}

void JoypadConnection::openFirstAvailable() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return;
    for (int index = 0; index < SDL_NumJoysticks() && !joystick_; ++index)
        joystick_ = SDL_JoystickOpen(index);
}

int JoypadConnection::readBits() {
    if (!joystick_) openFirstAvailable();
    if (!joystick_ || !SDL_JoystickGetAttached(joystick_)) return 0;
    int bits = 0;
    if (SDL_JoystickNumHats(joystick_) > 0) {
        const Uint8 hat = SDL_JoystickGetHat(joystick_, 0);
        if (hat & SDL_HAT_DOWN) bits |= kDownBit;
        if (hat & SDL_HAT_LEFT) bits |= kLeftBit;
        if (hat & SDL_HAT_RIGHT) bits |= kRightBit;
        if (hat & SDL_HAT_UP) bits |= kUpBit;
    }
    if (SDL_JoystickNumAxes(joystick_) >= 2) {
        const int x = SDL_JoystickGetAxis(joystick_, 0);
        const int y = SDL_JoystickGetAxis(joystick_, 1);
        if (y > kDeadZone) bits |= kDownBit;
        if (x < -kDeadZone) bits |= kLeftBit;
        if (x > kDeadZone) bits |= kRightBit;
        if (y < -kDeadZone) bits |= kUpBit;
    }
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), kButtonCount);
    for (int k = 0; k < buttons; ++k)
        if (SDL_JoystickGetButton(joystick_, k)) bits |= 1 << (kFirstButtonBit + k);
    return bits;
}

void JoypadConnection::close() {
    if (joystick_) SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
}

}  // namespace platform
