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
    while (pass(looper)) {
    }
}

// Each step runs only while the ones before succeeded. The frame is shown as soon as it is
// drawn and the 60 Hz wait comes after it, so the keys are read as late as the schedule allows.
bool System::pass(Looper& looper) {
    if (Window::processMessages() != 0) return false;  // close requests, keys, full screen, joypads
    if (Window::clear() != 0) return false;            // the back buffer to black
    looper.frame();                                    // input, update, draw, frame rate
    if (Window::present() != 0) return false;          // this frame, the on-screen log over it
    looper.waitForNextFrame();                         // the 60 Hz wait
    return !looper.isOver();
}

int System::finalize() { return Window::shutdown(); }
