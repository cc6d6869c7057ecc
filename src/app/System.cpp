/*
 * Sets the window up, repeats the shared frame pass until the window fails or closes or a replay
 * is over, then shuts down. The shutdown's result is passed back for the process's exit code.
 */
#include "app/System.h"

#include "app/Fps.h"
#include "app/FramePass.h"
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
    // Local to this call, so the scenes are destroyed before the caller reaches finalize().
    Looper looper;
    looper.setSession(session);
    while (pass(looper)) {
    }
}

// The shared pass (FramePass); a replay played to its end ends the loop too.
bool System::pass(Looper& looper) { return FramePass::run(looper) && !looper.isOver(); }

int System::finalize() { return Window::shutdown(); }
