#pragma once

#include <SDL.h>

namespace platform {

// A pad whose layout SDL knows (its mapping database or SDL_GAMECONTROLLERCONFIG), read by
// where its buttons sit rather than how its driver numbers them. Internal to src/platform.
class ControllerLayout {
public:
    static int readBits(SDL_GameController* controller);
};

}  // namespace platform
