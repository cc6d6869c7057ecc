#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The one game window (or, headless, an off-screen picture of the same size).
// Settings are recorded before initialize() and take effect there.
// All drawing goes to a back buffer of the screen-mode size; present() shows it
// stretched to the window's client area.
class Window {
public:
    static void setRunWhileInactive(bool on);
    static void setResizable(bool resizable, bool stretchToWindow);
    static void setLogFile(bool on);  // we never write a log file; accepted for symmetry
    static void setFullScreenResolutionMode(int mode);
    static void setTitle(const std::string& title);
    static void setWindowed(bool windowed);
    static void setScreenMode(int width, int height, int colorBits, int refreshRate);

    // Before initialize(): no window at all; drawing goes to an off-screen picture
    // that readPixels() returns. Used by tests and tools.
    static void setHeadless(bool headless);
    static bool isHeadless();

    static int initialize();  // 0 on success
    static int setDrawTargetToBackBuffer();
    static int present();           // 0 on success; draws the on-screen log first
    static int processMessages();   // 0 while running, -1 once the window is closed
    static int clear();             // whole back buffer to black
    static int shutdown();          // releases every handle; returns 0
    static bool isInitialized();

    // Asks the main loop to end: processMessages() returns -1 from now on.
    // Safe to call from a signal handler.
    static void requestClose();
    // Headless only: processMessages() returns -1 once this many presents happened.
    static void closeAfterPresents(int presents);

    static int width();
    static int height();

    // The back buffer as 0xAARRGGBB, row by row (waits for pending drawing).
    static bool readPixels(std::vector<std::uint32_t>& argb);
};

}  // namespace platform
