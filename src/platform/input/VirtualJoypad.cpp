#include "platform/input/VirtualJoypad.h"

#include <SDL.h>

namespace platform {

namespace {
int deviceIndex = -1;
SDL_Joystick* handle = nullptr;  // kept open so the values can be set
}  // namespace

bool VirtualJoypad::plugIn(int axes, int buttons, int hats) {
    if (deviceIndex >= 0) return true;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
    if (deviceIndex < 0) return false;
    handle = SDL_JoystickOpen(deviceIndex);
    return handle != nullptr;
}

void VirtualJoypad::unplug() {
    if (deviceIndex < 0) return;
    if (handle) SDL_JoystickClose(handle);
    handle = nullptr;
    SDL_JoystickDetachVirtual(deviceIndex);
    deviceIndex = -1;
}

void VirtualJoypad::setAxis(int axis, int value) {
    if (handle) SDL_JoystickSetVirtualAxis(handle, axis, static_cast<Sint16>(value));
}

void VirtualJoypad::setButton(int button, bool down) {
    if (handle) SDL_JoystickSetVirtualButton(handle, button, down ? 1 : 0);
}

void VirtualJoypad::setHat(int hat, int directions) {
    if (handle) SDL_JoystickSetVirtualHat(handle, hat, static_cast<Uint8>(directions));
}

}  // namespace platform
