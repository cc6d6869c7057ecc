#include "app/System.h"

#include "app/Looper.h"
#include "app/ScreenSize.h"
#include "platform/video/Window.h"

using platform::Window;

bool System::initialize() {
    Window::setRunWhileInactive(true);
    Window::setResizable(true, true);
    Window::setLogFile(false);
    Window::setFullScreenResolutionMode(0);
    Window::setTitle("Kestrava");
    Window::setWindowed(true);
    Window::setScreenMode(kScreenWidth, kScreenHeight, 32, 60);
    if (Window::initialize() != 0) return false;
    Window::setDrawTargetToBackBuffer();
    return true;
}

void System::main(ReplaySession* session) {
    Looper looper;
    looper.setSession(session);
    // Present first: each frame is shown at the start of the next pass, after pacing.
    while (Window::present() == 0 && Window::processMessages() == 0 && Window::clear() == 0 &&
           looper.loop()) {
    }
}

int System::finalize() { return Window::shutdown(); }
