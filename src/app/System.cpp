#include "app/System.h"

#include "app/Fps.h"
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
    Window::setScreenMode(kScreenWidth, kScreenHeight, 32, Fps::kFramesPerSecond);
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

// Each step runs only while the ones before succeeded. Presenting comes first: each frame is
// shown at the start of the next pass, once the wait has paced it.
bool System::pass(Looper& looper) {
    return Window::present() == 0 &&          // the last frame, the on-screen log over it
           Window::processMessages() == 0 &&  // close requests, keys, full screen, joypads
           Window::clear() == 0 &&            // the back buffer to black
           looper.loop();                     // input, update, draw, frame rate, 60 Hz wait
}

int System::finalize() { return Window::shutdown(); }
