/*
 * Takes events off SDL's queue until it is empty and hands key presses and joypad changes to their
 * handlers. A close request is only remembered until the loop ends, so events queued behind it are
 * still handled.
 */
#include "platform/video/window/EventPump.h"

#include <SDL.h>

#include "platform/input/JoypadConnection.h"
#include "platform/input/KeyCodeTable.h"
#include "platform/input/KeyboardDevice.h"
#include "platform/video/render/RenderContext.h"
#include "platform/video/window/FullScreenSwitch.h"

namespace platform {

namespace {

// Window shortcuts are held back from the game, so Alt+Return is no Return press for it.
void handleKey(const SDL_KeyboardEvent& key) {
    // Without this, holding Alt+Return would keep switching the window back and forth as the key
    // repeats.
    if (key.repeat != 0) return;
    const int code = KeyCodeTable::codeFor(key.keysym.scancode);
    if (!FullScreenSwitch::isSwitchKey(key.keysym)) {
        KeyboardDevice::notePressed(code);
        return;
    }
    KeyboardDevice::holdUntilReleased(code);
    FullScreenSwitch::toggle(RenderContext::instance().window());
}

}  // namespace

bool EventPump::drain() {
    bool closeAsked = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            closeAsked = true;
            break;
        case SDL_WINDOWEVENT:
            // SDL sends SDL_QUIT by itself only when the last window closes, so a single window's
            // close request is counted too.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) closeAsked = true;
            break;
        case SDL_KEYDOWN:
            handleKey(event.key);
            break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            JoypadConnection::instance().handleDeviceEvent(event);
            break;
        default:
            break;
        }
    }
    return closeAsked;
}

}  // namespace platform
