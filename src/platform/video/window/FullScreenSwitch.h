#pragma once

#include <SDL.h>

namespace platform {

// F11 and Alt+Return switch the game's window between windowed and desktop full screen.
// Internal to src/platform.
class FullScreenSwitch {
public:
    static bool isSwitchKey(const SDL_Keysym& key);
    static void toggle(SDL_Window* window);
};

}  // namespace platform
