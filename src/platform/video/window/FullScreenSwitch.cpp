/*
 * Recognises the switch keys and flips the window's mode, reading the current one from SDL rather
 * than keeping a copy.
 */
#include "platform/video/window/FullScreenSwitch.h"

#include <cstdio>

#include "platform/system/Diagnostics.h"

namespace platform {

bool FullScreenSwitch::isSwitchKey(const SDL_Keysym& key) {
    return key.scancode == SDL_SCANCODE_F11 ||
           (key.scancode == SDL_SCANCODE_RETURN && (key.mod & KMOD_ALT) != 0);
}

void FullScreenSwitch::toggle(SDL_Window* window) {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test holds for either kind of full
    // screen.
    const bool fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window, fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Diagnostics::say("cannot switch full screen: %s", SDL_GetError());
}

}  // namespace platform
