#include "platform/video/Window.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/input/JoypadConnection.h"
#include "platform/input/KeyCodeTable.h"
#include "platform/input/KeyboardDevice.h"
#include "platform/text/FontBook.h"
#include "platform/text/ScreenLog.h"
#include "platform/text/Text.h"
#include "platform/text/TextCache.h"
#include "platform/video/ImageStore.h"
#include "platform/video/LostWindow.h"
#include "platform/video/MaskLayer.h"
#include "platform/video/RenderContext.h"

namespace platform {

namespace {

struct Settings {
    bool resizable = false;
    bool stretchToWindow = false;
    bool windowed = true;
    std::string title = "Kestrava";
    int width = 1280;
    int height = 960;
    int headlessWindowWidth = 0;
    int headlessWindowHeight = 0;
    Renderer renderer = Renderer::Automatic;
};

constexpr int kLogFontSize = 16;
constexpr int kLogLineSpacing = 4;
constexpr Uint32 kOurSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;

Settings settings;
bool headless = false;
bool initialized = false;
bool closed = false;
int presentsUntilClose = -1;  // headless only; -1 never
volatile std::sig_atomic_t closeRequested = 0;
struct sigaction previousInterrupt;
struct sigaction previousTerminate;

void onCloseSignal(int) { closeRequested = 1; }

void installSignalHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    // Libraries busy on the X connection or a file when it comes carry on as if nothing happened.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

void restoreSignalHandlers() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

constexpr int kDisplayAttempts = 4;
constexpr Uint32 kDisplayRetryMs = 250;

bool isWindowless(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool startVideo() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours ask the loop to end instead
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (headless) {
        // Overrides SDL_VIDEODRIVER too: headless must never touch a display.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    // When no display answers, SDL falls back to a driver without windows and the game would
    // run unseen. A display can refuse a connection for a moment (an X server resets as its
    // last client leaves), so ask again a few times, then give up aloud.
    const bool driverChosen = headless || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "Cannot start video: %s\n", SDL_GetError());
            return false;
        }
        if (driverChosen || !isWindowless(SDL_GetCurrentVideoDriver())) break;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (attempt == kDisplayAttempts) {
            std::fprintf(stderr, "Cannot start video: no display could be opened\n");
            return false;
        }
        SDL_Delay(kDisplayRetryMs);
    }
    // Pads are optional; headless ones come from tests. The controller layer brings SDL's
    // mapping database and the player's own (SDL_GAMECONTROLLERCONFIG).
    if (!headless && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "No joypad support: %s\n", SDL_GetError());
    return true;
}

void drawScreenLog() {
    const auto& lines = ScreenLog::lines();
    if (lines.empty()) return;
    DrawState& state = RenderContext::instance().drawState();
    const DrawState saved = state;
    const int savedSize = Text::fontSize();
    state = DrawState{};
    Text::setFontSize(kLogFontSize);
    int y = 0;
    for (const std::string& line : lines) {
        Text::draw(0, y, line, 0xFFFFFF);
        y += kLogFontSize + kLogLineSpacing;
    }
    Text::setFontSize(savedSize);
    state = saved;
}

bool isFullScreenKey(const SDL_Keysym& key) {
    return key.scancode == SDL_SCANCODE_F11 ||
           (key.scancode == SDL_SCANCODE_RETURN && (key.mod & KMOD_ALT) != 0);
}

// Window shortcuts: handled here and held back from the game, so Alt+Return is
// no Return press for it.
void handleKey(const SDL_KeyboardEvent& key) {
    if (key.repeat != 0) return;
    if (!isFullScreenKey(key.keysym)) {
        KeyboardDevice::notePressed(KeyCodeTable::codeFor(key.keysym.scancode));
        return;
    }
    KeyboardDevice::holdUntilReleased(KeyCodeTable::codeFor(key.keysym.scancode));
    SDL_Window* window = RenderContext::instance().window();
    const bool fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window, fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        std::fprintf(stderr, "Cannot switch full screen: %s\n", SDL_GetError());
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

void Window::setScreenMode(int width, int height, int, int) {
    if (width > 0 && height > 0) {
        settings.width = width;
        settings.height = height;
    }
}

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

void Window::setNullDrawing(bool on) {
    if (initialized) RenderContext::instance().backend().setDiscarding(on);
}

void Window::setDrawingWholePictures(bool on) {
    if (initialized) RenderContext::instance().backend().setDrawingWhole(on);
}

int Window::initialize() {
    if (initialized) return 0;
    closed = false;
    closeRequested = 0;
    // First of all: a request to close while the window is still being made counts too.
    installSignalHandlers();
    const bool videoStarted = startVideo();
    if (!videoStarted && !headless) {
        SDL_QuitSubSystem(kOurSubsystems);
        restoreSignalHandlers();
        return -1;
    }
    Uint32 flags = 0;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!settings.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const bool sized = headless && settings.headlessWindowWidth > 0;
    const WindowSpec spec{settings.width,
                          settings.height,
                          sized ? settings.headlessWindowWidth : settings.width,
                          sized ? settings.headlessWindowHeight : settings.height,
                          settings.stretchToWindow,
                          headless,
                          settings.title.c_str(),
                          flags};
    if (!RenderContext::instance().open(spec, settings.renderer)) {
        SDL_QuitSubSystem(kOurSubsystems);
        restoreSignalHandlers();
        return -1;
    }
    if (!headless) LostWindow::watch(RenderContext::instance().window());
    initialized = true;
    return 0;
}

int Window::setDrawTargetToBackBuffer() {
    // Drawing always goes to the frame the window shows next.
    return initialized ? 0 : -1;
}

int Window::present() {
    if (!initialized) return -1;
    drawScreenLog();
    RenderContext::instance().backend().present(!headless);
    if (headless && presentsUntilClose > 0) --presentsUntilClose;
    return 0;
}

int Window::processMessages() {
    if (!initialized) return -1;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            closed = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
            break;
        case SDL_KEYDOWN:
            handleKey(event.key);
            break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            JoypadConnection::instance().handleDeviceEvent(event);
            break;
        default:
            break;
        }
    }
    if (closeRequested || LostWindow::isLost()) closed = true;
    if (headless && presentsUntilClose == 0) closed = true;
    return closed ? -1 : 0;
}

int Window::clear() {
    if (!initialized) return -1;
    RenderContext::instance().backend().clear();
    return 0;
}

int Window::shutdown() {
    if (!initialized) return 0;
    // Everything made with the renderer goes before it.
    MaskLayer::instance().release();
    ImageStore::instance().clear();
    TextCache::instance().release();
    FontBook::instance().release();
    JoypadConnection::instance().close();
    LostWindow::beforeDestroy();
    RenderContext::instance().close();
    LostWindow::settle();
    LostWindow::unwatch();
    restoreSignalHandlers();
    // Only our subsystems: sound keeps its own.
    SDL_QuitSubSystem(kOurSubsystems);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    initialized = false;
    return 0;
}

bool Window::isInitialized() { return initialized; }

void Window::requestClose() { closeRequested = 1; }

void Window::closeAfterPresents(int presents) { presentsUntilClose = presents < 0 ? -1 : presents; }

int Window::width() { return settings.width; }

int Window::height() { return settings.height; }

std::string Window::describeRenderer() {
    if (!initialized) return "no renderer";
    const char* driver = SDL_GetCurrentVideoDriver();
    return RenderContext::instance().backend().describe() + ", " + (driver ? driver : "no") +
           " video driver";
}

bool Window::readPixels(std::vector<std::uint32_t>& argb) {
    return initialized && RenderContext::instance().backend().readPixels(argb);
}

bool Window::readWindowPixels(std::vector<std::uint32_t>& argb, int* width, int* height) {
    if (!initialized || !width || !height) return false;
    return RenderContext::instance().backend().readWindowPixels(argb, width, height);
}

}  // namespace platform
