#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What draws the frames. cpu composes each frame in memory and shows it with one copy
// (for machines without a GPU), gpu goes through SDL's hardware-accelerated renderer,
// null draws nothing (headless runs of the logic, benchmarks).
enum class Renderer { Automatic, Cpu, Gpu, Null };

// The one game window (or, headless, an off-screen picture of the same size).
// Settings are recorded before initialize() and take effect there.
// All drawing is in a picture of the screen-mode size, drawn straight into the
// window's back buffer, scaled to fit the window undistorted and centred with
// black bars (unless resizing was asked without stretching); present() shows it.
// F11 and Alt+Return switch between the window and desktop full screen; the
// game never sees those keys.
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
    // Before initialize(), headless only: the off-screen window's size, as if the
    // user had resized it (0 x 0: the screen mode's).
    static void setHeadlessWindowSize(int width, int height);
    // Before initialize(). Automatic takes KESTRAVA_RENDERER (cpu, gpu or null) when it is
    // set; otherwise gpu where SDL's renderer is hardware-accelerated, else cpu (headless: cpu).
    static void setRenderer(Renderer renderer);
    static Renderer renderer();  // the one drawing since initialize()

    static int initialize();  // 0 on success
    static int setDrawTargetToBackBuffer();
    static int present();  // 0 on success; draws the on-screen log first
    // 0 while running; -1 once the window is closed, destroyed by another program, or a
    // SIGTERM or SIGINT came (from the start of initialize() on).
    static int processMessages();
    static int clear();     // whole back buffer to black
    static int shutdown();  // releases every handle; returns 0
    static bool isInitialized();

    // Asks the main loop to end: processMessages() returns -1 from now on.
    // Safe to call from a signal handler.
    static void requestClose();
    // Headless only: processMessages() returns -1 once this many presents happened.
    static void closeAfterPresents(int presents);

    static int width();
    static int height();

    // The picture as 0xAARRGGBB, row by row, at the screen-mode size (waits for
    // pending drawing). False when the renderer keeps no copy at that size (gpu while the
    // window shows it scaled, null).
    static bool readPixels(std::vector<std::uint32_t>& argb);
    // Everything the window shows, bars included, at the window's size.
    static bool readWindowPixels(std::vector<std::uint32_t>& argb, int* width, int* height);
    // Which renderer draws, on which video driver: "cpu back end, offscreen video driver".
    static std::string describeRenderer();
};

}  // namespace platform
