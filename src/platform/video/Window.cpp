/*
 * Runs the life of the game's single window on file-level state. The setters record settings,
 * initialize() turns them into a video start-up and an open RenderContext, and the main loop then
 * alternates drawing, present() and processMessages(). Closing is only reported, by -1 from
 * processMessages(); the caller still has to call shutdown(), which releases resources in
 * dependency order. Calls that need the renderer fail while the window is not initialized.
 */
#include "platform/video/Window.h"

#include <SDL.h>

#include <algorithm>

#include "platform/input/JoypadConnection.h"
#include "platform/system/CloseSignals.h"
#include "platform/text/FontBook.h"
#include "platform/text/ScreenLog.h"
#include "platform/text/TextCache.h"
#include "platform/video/render/ImageStore.h"
#include "platform/video/render/MaskLayer.h"
#include "platform/video/render/RenderContext.h"
#include "platform/video/window/EventPump.h"
#include "platform/video/window/LostWindow.h"
#include "platform/video/window/VideoStartup.h"
#include "platform/video/window/WindowFit.h"
#include "platform/video/window/WindowSettings.h"

namespace platform {

namespace {

WindowSettings settings;
bool headless = false;
bool initialized = false;
bool closed = false;
int presentsUntilClose = -1;  // headless only; -1 never

// Undoes a start-up that got as far as the video.
void abandonStart() {
    VideoStartup::stop();
    CloseSignals::restore();
}

}  // namespace

void Window::setRunWhileInactive(bool) {
    // The game always keeps running: a boss fight paused by a focus change would
    // lose sync with its music.
}

void Window::setResizable(bool resizable, bool stretchToWindow) {
    settings.resizable = resizable;
    settings.stretchToWindow = stretchToWindow;
}

void Window::setLogFile(bool) {}

void Window::setFullScreenResolutionMode(int) {}

void Window::setTitle(const std::string& title) { settings.title = title; }

void Window::setWindowed(bool windowed) { settings.windowed = windowed; }

// A size with either side at zero or below is ignored as a whole, so 0 x 480 keeps the previous
// width and height.
void Window::setScreenMode(int width, int height, int, int) {
    if (width > 0 && height > 0) {
        settings.width = width;
        settings.height = height;
    }
}

// Fixed once running, because present() and processMessages() branch on it and must agree with how
// the window was opened.
void Window::setHeadless(bool on) {
    if (!initialized) headless = on;
}

void Window::setHeadlessWindowSize(int width, int height) {
    if (initialized) return;
    settings.headlessWindowWidth = std::max(width, 0);
    settings.headlessWindowHeight = std::max(height, 0);
}

bool Window::isHeadless() { return headless; }

void Window::setRenderer(Renderer renderer) {
    if (!initialized) settings.renderer = renderer;
}

Renderer Window::renderer() { return RenderContext::instance().renderer(); }

// A second call while running succeeds without doing anything. A failed start undoes its steps and
// leaves initialized false, so it can be tried again.
int Window::initialize() {
    if (initialized) return 0;
    closed = false;
    // First of all: a request to close while the window is still being made counts too.
    CloseSignals::install();
    // Headless runs go on without a video driver, since their drawing needs no visible window.
    if (!VideoStartup::start(headless) && !headless) {
        abandonStart();
        return -1;
    }
    if (!RenderContext::instance().open(settings.request(headless), settings.renderer)) {
        abandonStart();
        return -1;
    }
    if (!headless) {
        WindowFit::apply(RenderContext::instance().window());
        LostWindow::watch(RenderContext::instance().window());
    }
    initialized = true;
    return 0;
}

int Window::setDrawTargetToBackBuffer() {
    // Drawing always goes to the frame the window shows next.
    return initialized ? 0 : -1;
}

// The log is drawn before the back end presents, so it is part of the same frame.
int Window::present() {
    if (!initialized) return -1;
    ScreenLog::draw();
    RenderContext::instance().backend().present(!headless);
    // Stops at 0, which processMessages() takes as the end; -1 is never counted. After
    // closeAfterPresents(2), two presents go 2, 1, 0 and the next processMessages() returns -1.
    if (headless && presentsUntilClose > 0) --presentsUntilClose;
    return 0;
}

// Once set, closed stays set until the next initialize(), so each later call returns -1 as well.
// Events are drained even then.
int Window::processMessages() {
    if (!initialized) return -1;
    if (EventPump::drain()) closed = true;
    if (CloseSignals::requested() || LostWindow::isLost()) closed = true;
    if (headless && presentsUntilClose == 0) closed = true;
    return closed ? -1 : 0;
}

int Window::clear() {
    if (!initialized) return -1;
    RenderContext::instance().backend().clear();
    return 0;
}

// Does nothing when not initialized, so calling it twice is harmless. The settings survive for
// another initialize().
int Window::shutdown() {
    if (!initialized) return 0;
    // Everything made with the renderer goes before it.
    MaskLayer::instance().release();
    ImageStore::instance().clear();
    TextCache::instance().release();
    FontBook::instance().release();
    JoypadConnection::instance().close();
    // LostWindow has to hear of the destruction while the window still exists; it settles and
    // stops watching after close() has destroyed it.
    LostWindow::beforeDestroy();
    RenderContext::instance().close();
    LostWindow::settle();
    LostWindow::unwatch();
    CloseSignals::restore();
    VideoStartup::stop();
    VideoStartup::quitWhenUnused();
    initialized = false;
    return 0;
}

bool Window::isInitialized() { return initialized; }

// Sets no flag here; processMessages() picks the request up by polling CloseSignals.
void Window::requestClose() { CloseSignals::request(); }

void Window::closeAfterPresents(int presents) { presentsUntilClose = presents < 0 ? -1 : presents; }

int Window::width() { return settings.width; }

int Window::height() { return settings.height; }

// SDL names no driver when its video part is not running, as a headless run may have it; the text
// then ends in "no video driver".
std::string Window::describeRenderer() {
    if (!initialized) return "no renderer";
    const char* driver = SDL_GetCurrentVideoDriver();
    return RenderContext::instance().backend().describe() + ", " + (driver ? driver : "no") +
           " video driver";
}

bool Window::readPixels(std::vector<std::uint32_t>& argb) {
    return initialized && RenderContext::instance().backend().readPixels(argb);
}

// Both size pointers are required; a null one gives false before the back end is asked.
bool Window::readWindowPixels(std::vector<std::uint32_t>& argb, int* width, int* height) {
    if (!initialized || !width || !height) return false;
    return RenderContext::instance().backend().readWindowPixels(argb, width, height);
}

}  // namespace platform
