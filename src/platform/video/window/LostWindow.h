#pragma once

#include <SDL.h>

namespace platform {

// Another X client may destroy the game's window (xdotool windowclose). Drawing into it then
// raises X errors, on which Xlib would end the process with code 1; while watched, those
// errors mark the window lost instead, and the main loop ends as on a close request.
// Internal to src/platform; does nothing but under X11.
class LostWindow {
public:
    static void watch(SDL_Window* window);
    // Before SDL destroys the window: SDL first hides it and waits for the X server to confirm
    // the unmap, which never comes for a window that is gone; a confirmation is queued instead.
    static void beforeDestroy();
    // Lets the X errors still on their way arrive while they are handled here: call it after
    // the window is destroyed and before SDL closes its X connection.
    static void settle();
    static void unwatch();
    static bool isLost();
};

}  // namespace platform
