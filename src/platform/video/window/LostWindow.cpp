#include "platform/video/window/LostWindow.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace platform {

namespace {

Display* display = nullptr;
XID watched = 0;
std::atomic<bool> lost{false};
XErrorHandler previous = nullptr;

// Xlib calls this on whichever thread reads the error.
int onXError(Display* from, XErrorEvent* error) {
    const bool gone = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                      error->resourceid == watched;
    // Once the window is gone, whatever still drew into it fails too.
    if (from == display && (gone || lost)) {
        lost = true;
        return 0;
    }
    return previous ? previous(from, error) : 0;
}

}  // namespace

void LostWindow::watch(SDL_Window* window) {
    unwatch();
    lost = false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    display = info.info.x11.display;
    watched = info.info.x11.window;
    previous = XSetErrorHandler(onXError);
}

void LostWindow::beforeDestroy() {
    if (!display) return;
    // Asking about the window is enough to learn that it is gone.
    XWindowAttributes attributes;
    XGetWindowAttributes(display, watched, &attributes);
    if (!lost) return;
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = display;
    unmapped.xunmap.event = watched;
    unmapped.xunmap.window = watched;
    XPutBackEvent(display, &unmapped);
}

void LostWindow::settle() {
    if (display) XSync(display, False);
}

void LostWindow::unwatch() {
    if (!display) return;
    XSetErrorHandler(previous);
    display = nullptr;
    watched = 0;
    previous = nullptr;
}

bool LostWindow::isLost() { return lost; }

}  // namespace platform
