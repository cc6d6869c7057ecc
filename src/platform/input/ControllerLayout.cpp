#include "platform/input/ControllerLayout.h"

#include "platform/input/JoypadBits.h"

namespace platform {

namespace {

// South fires (button 1) and either shoulder slows (button 7), wherever a pad's driver puts
// them. East, west and Start share their numbers with X, Left Control / C and Escape on the
// keyboard; the rest take the numbers left in SDL's order, the triggers (below) after the
// stick presses.
struct Binding {
    SDL_GameControllerButton button;
    int joypadButton;
};
constexpr Binding kBindings[] = {
    {SDL_CONTROLLER_BUTTON_A, 1},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 7},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 7},
    {SDL_CONTROLLER_BUTTON_B, 0},
    {SDL_CONTROLLER_BUTTON_X, 4},
    {SDL_CONTROLLER_BUTTON_START, 8},
    {SDL_CONTROLLER_BUTTON_Y, 2},
    {SDL_CONTROLLER_BUTTON_BACK, 3},
    {SDL_CONTROLLER_BUTTON_GUIDE, 5},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, 6},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 9},
    {SDL_CONTROLLER_BUTTON_MISC1, 12},
    {SDL_CONTROLLER_BUTTON_PADDLE1, 13},
    {SDL_CONTROLLER_BUTTON_PADDLE2, 14},
    {SDL_CONTROLLER_BUTTON_PADDLE3, 15},
    {SDL_CONTROLLER_BUTTON_PADDLE4, 16},
    {SDL_CONTROLLER_BUTTON_TOUCHPAD, 17},
};

// Triggers count as buttons once past half their travel (0..32767).
constexpr int kTriggerPressed = 16384;
constexpr int kLeftTriggerButton = 10;
constexpr int kRightTriggerButton = 11;

}  // namespace

int ControllerLayout::readBits(SDL_GameController* controller) {
    int bits = JoypadBits::stick(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX),
                                 SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    const struct {
        SDL_GameControllerButton button;
        int bit;
    } kDirections[] = {{SDL_CONTROLLER_BUTTON_DPAD_DOWN, JoypadBits::kDown},
                       {SDL_CONTROLLER_BUTTON_DPAD_LEFT, JoypadBits::kLeft},
                       {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, JoypadBits::kRight},
                       {SDL_CONTROLLER_BUTTON_DPAD_UP, JoypadBits::kUp}};
    for (const auto& direction : kDirections)
        if (SDL_GameControllerGetButton(controller, direction.button)) bits |= direction.bit;
    for (const Binding& binding : kBindings)
        if (SDL_GameControllerGetButton(controller, binding.button))
            bits |= JoypadBits::button(binding.joypadButton);
    if (SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >= kTriggerPressed)
        bits |= JoypadBits::button(kLeftTriggerButton);
    if (SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= kTriggerPressed)
        bits |= JoypadBits::button(kRightTriggerButton);
    return bits;
}

}  // namespace platform
