#pragma once

#include <SDL.h>

namespace platform {

// The first connected pad, followed as devices come and go. A pad SDL knows the layout of
// is read through ControllerLayout; any other joystick by its driver's own numbering.
// Internal to src/platform.
class JoypadConnection {
public:
    static JoypadConnection& instance();

    void handleDeviceEvent(const SDL_Event& event);
    int readBits();
    void close();

private:
    void open(int deviceIndex);
    void openFirstAvailable();
    int readJoystickBits();

    SDL_Joystick* joystick_ = nullptr;
    SDL_GameController* controller_ = nullptr;  // owns joystick_ when set
};

}  // namespace platform
