/*
 * Turns the recorded settings into the request a back end opens its window from.
 */
#include "platform/video/window/WindowSettings.h"

namespace platform {

WindowRequest WindowSettings::request(bool headless) const {
    Uint32 flags = 0;
    if (resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The width alone switches the headless size on, so a headless height is ignored while the
    // width is 0.
    const bool sized = headless && headlessWindowWidth > 0;
    return WindowRequest{width,
                         height,
                         sized ? headlessWindowWidth : width,
                         sized ? headlessWindowHeight : height,
                         stretchToWindow,
                         headless,
                         title.c_str(),
                         flags};
}

}  // namespace platform
