/*
 * Turns the recorded settings into a WindowSpec: the picture keeps the screen-mode size, while a
 * headless run may give its window another one, say 1280 x 960 around a 640 x 480 picture.
 */
#include "platform/video/WindowSettings.h"

namespace platform {

WindowSpec WindowSettings::spec(bool headless) const {
    Uint32 flags = 0;
    if (resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const bool sized = headless && headlessWindowWidth > 0;
    return WindowSpec{width,
                      height,
                      sized ? headlessWindowWidth : width,
                      sized ? headlessWindowHeight : height,
                      stretchToWindow,
                      headless,
                      title.c_str(),
                      flags};
}

}  // namespace platform
