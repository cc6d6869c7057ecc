/*
 * Keeps one joystick open through SDL and turns its state into the game's bit set. Device events
 * and reads both lead to open(), which tries SDL's controller interface first and falls back to
 * the plain joystick. A read then chooses its decoder by whether a controller handle is held.
 */
#include "platform/input/JoypadConnection.h"

#include <algorithm>

#include "platform/input/ControllerLayout.h"
#include "platform/input/JoypadBits.h"

namespace platform {

JoypadConnection& JoypadConnection::instance() {
    static JoypadConnection connection;
    return connection;
}

void JoypadConnection::handleDeviceEvent(const SDL_Event& event) {
    // SDL puts a device index in `which` for an added device but an instance id for a removed one,
    // so only the second can be compared with the open joystick.
    if (event.type == SDL_JOYDEVICEADDED && !joystick_) {
        open(event.jdevice.which);
    } else if (event.type == SDL_JOYDEVICEREMOVED && joystick_ &&
               SDL_JoystickInstanceID(joystick_) == event.jdevice.which) {
        close();
        // A pad plugged in while another was held had its added event ignored, so it has to be
        // looked for here.
        openFirstAvailable();
    }
}

void JoypadConnection::open(int deviceIndex) {
    if (SDL_IsGameController(deviceIndex)) {
        controller_ = SDL_GameControllerOpen(deviceIndex);
        if (controller_) {
            joystick_ = SDL_GameControllerGetJoystick(controller_);
            return;
        }
    }
    joystick_ = SDL_JoystickOpen(deviceIndex);
}

void JoypadConnection::openFirstAvailable() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return;
    for (int index = 0; index < SDL_NumJoysticks() && !joystick_; ++index) open(index);
}

int JoypadConnection::readBits() {
    if (!joystick_) openFirstAvailable();
    // An unplugged pad reads as nothing pressed until its removal event closes it.
    if (!joystick_ || !SDL_JoystickGetAttached(joystick_)) return 0;
    return controller_ ? ControllerLayout::readBits(controller_) : readJoystickBits();
}

int JoypadConnection::readJoystickBits() {
    int bits = 0;
    if (SDL_JoystickNumHats(joystick_) > 0) {
        const Uint8 hat = SDL_JoystickGetHat(joystick_, 0);
        if (hat & SDL_HAT_DOWN) bits |= JoypadBits::kDown;
        if (hat & SDL_HAT_LEFT) bits |= JoypadBits::kLeft;
        if (hat & SDL_HAT_RIGHT) bits |= JoypadBits::kRight;
        if (hat & SDL_HAT_UP) bits |= JoypadBits::kUp;
    }
    if (SDL_JoystickNumAxes(joystick_) >= 2)
        bits |=
            JoypadBits::stick(SDL_JoystickGetAxis(joystick_, 0), SDL_JoystickGetAxis(joystick_, 1));
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), JoypadBits::kButtonCount);
    for (int k = 0; k < buttons; ++k)
        if (SDL_JoystickGetButton(joystick_, k)) bits |= JoypadBits::button(k);
    return bits;
}

void JoypadConnection::close() {
    // Closing the controller also closes its joystick, so only one of the two calls may run.
    if (controller_)
        SDL_GameControllerClose(controller_);
    else if (joystick_)
        SDL_JoystickClose(joystick_);
    controller_ = nullptr;
    joystick_ = nullptr;
}

}  // namespace platform
