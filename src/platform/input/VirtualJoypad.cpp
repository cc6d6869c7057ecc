/*
 * Attaches a virtual joystick to SDL, keeps it open and feeds axis, button and hat values into it.
 * A failure in the constructor leaves the instance id at -1, and then the setters and unplug() do
 * nothing. The id is stored because device indexes shift as devices come and go.
 */
#include "platform/input/VirtualJoypad.h"

#include <SDL.h>

namespace platform {

namespace {

int deviceIndexOf(SDL_JoystickID id) {
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (SDL_JoystickGetDeviceInstanceID(index) == id) return index;
    return -1;
}

}  // namespace

VirtualJoypad::VirtualJoypad(Model model) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 &&
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;  // a raw device, as the kernel shows one
    // RightTrigger and RightStick end their enums, giving 6 axes and 11 buttons; a value added
    // after either must be counted here.
    desc.naxes = RightTrigger + 1;
    desc.nbuttons = RightStick + 1;
    desc.nhats = 1;
    if (model == Xbox360) {
        desc.vendor_id = 0x045E;
        desc.product_id = 0x028E;
        desc.name = "Xbox 360 Controller";
    } else {
        desc.vendor_id = 0x1209;
        desc.product_id = 0x0001;
        desc.name = "Kestrava test pad";
    }
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) {
        // Without this the device would stay attached with no id kept to remove it by.
        SDL_JoystickDetachVirtual(index);
        return;
    }
    instanceId_ = SDL_JoystickInstanceID(joystick);
    // An axis left at 0 would read as a trigger pulled halfway.
    setAxis(LeftTrigger, -32768);
    setAxis(RightTrigger, -32768);
}

VirtualJoypad::~VirtualJoypad() { unplug(); }

bool VirtualJoypad::isPluggedIn() const { return instanceId_ >= 0; }

void VirtualJoypad::unplug() {
    if (instanceId_ < 0) return;
    const int index = deviceIndexOf(instanceId_);
    SDL_JoystickClose(SDL_JoystickFromInstanceID(instanceId_));
    // Cleared so that the destructor does nothing after an explicit unplug().
    instanceId_ = -1;
    if (index >= 0) SDL_JoystickDetachVirtual(index);
}

void VirtualJoypad::setAxis(int axis, int value) {
    if (SDL_Joystick* joystick = SDL_JoystickFromInstanceID(instanceId_))
        SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
}

void VirtualJoypad::setButton(int button, bool down) {
    if (SDL_Joystick* joystick = SDL_JoystickFromInstanceID(instanceId_))
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
}

void VirtualJoypad::setHat(int directions) {
    if (SDL_Joystick* joystick = SDL_JoystickFromInstanceID(instanceId_))
        SDL_JoystickSetVirtualHat(joystick, 0, static_cast<Uint8>(directions));
}

}  // namespace platform
