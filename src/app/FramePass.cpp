#include "app/FramePass.h"

#include "app/Looper.h"
#include "platform/video/Window.h"

using platform::Window;

bool FramePass::around(const std::function<void()>& frame, const Hooks& hooks) {
    if (Window::processMessages() != 0) return false;  // close requests, keys, full screen, joypads
    if (hooks.afterMessages) hooks.afterMessages();
    if (Window::clear() != 0) return false;  // the back buffer to black
    frame();
    if (Window::present() != 0) return false;  // this frame, the on-screen log over it
    if (hooks.afterPresent) hooks.afterPresent();
    return true;
}

bool FramePass::run(Looper& looper, const Hooks& hooks) {
    if (!around([&looper] { looper.frame(); }, hooks)) return false;  // input, update, draw, rate
    looper.waitForNextFrame();                                        // the 60 Hz wait
    return true;
}
