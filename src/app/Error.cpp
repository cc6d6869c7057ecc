#include "app/Error.h"

#include <cstdlib>

#include "platform/system/Clock.h"
#include "platform/text/ScreenLog.h"
#include "platform/video/Window.h"

void Error::finish(const char* message, const char* functionName, int line) {
    platform::ScreenLog::print("異常が発生しました。\n%s\n%s(%d)", message, functionName, line);
    while (platform::Window::processMessages() == 0) {
        platform::Window::clear();
        platform::Window::present();
        // Nothing moves on this screen; don't spin a core while the player reads it.
        platform::Clock::sleepMs(16);
    }
    platform::Window::shutdown();
    std::exit(99);
}
