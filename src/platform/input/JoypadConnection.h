#pragma once

#include <SDL.h>

namespace platform {

// The first connected joystick, followed as devices come and go. Raw button
// numbers, no controller remapping. Internal to src/platform.
class JoypadConnection {
public:
    static JoypadConnection& instance();

    void handleDeviceEvent(const SDL_Event& event);
    int readBits();
    void close();

private:
    void openFirstAvailable();

    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace platform
