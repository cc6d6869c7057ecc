#include "platform/video/Window.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/text/FontBook.h"
#include "platform/video/ImageStore.h"
#include "platform/input/JoypadConnection.h"
#include "platform/video/MaskLayer.h"
#include "platform/video/RenderContext.h"
#include "platform/text/ScreenLog.h"
#include "platform/text/Text.h"
#include "platform/text/TextCache.h"

namespace platform {

namespace {

struct Settings {
    bool resizable = false;
    bool stretchToWindow = false;
    bool windowed = true;
    std::string title = "Kestrava";
    int width = 1280;
    int height = 960;
};

constexpr int kLogFontSize = 16;
constexpr int kLogLineSpacing = 4;
constexpr Uint32 kOurSubsystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;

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
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

void restoreSignalHandlers() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Cannot start video: %s\n", SDL_GetError());
        return false;
    }
    // Pads are optional; headless ones come from tests.
    if (!headless && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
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

void showOnWindow() {
    RenderContext& context = RenderContext::instance();
    SDL_Renderer* renderer = context.renderer();
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Texture* back = context.backBuffer();
    SDL_SetTextureBlendMode(back, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(back, 255);
    SDL_SetTextureColorMod(back, 255, 255, 255);
    const SDL_Rect natural{0, 0, context.width(), context.height()};
    SDL_RenderCopy(renderer, back, nullptr, settings.stretchToWindow ? nullptr : &natural);
    SDL_RenderPresent(renderer);
    SDL_SetRenderTarget(renderer, back);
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

bool Window::isHeadless() { return headless; }

int Window::initialize() {
    if (initialized) return 0;
    closed = false;
    closeRequested = 0;
    const bool videoStarted = startVideo();
    if (!videoStarted && !headless) {
        SDL_QuitSubSystem(kOurSubsystems);
        return -1;
    }
    Uint32 flags = 0;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!settings.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!RenderContext::instance().open(settings.width, settings.height, headless,
                                        settings.title.c_str(), flags)) {
        SDL_QuitSubSystem(kOurSubsystems);
        return -1;
    }
    installSignalHandlers();
    initialized = true;
    return 0;
}

int Window::setDrawTargetToBackBuffer() {
    if (!initialized) return -1;
    RenderContext& context = RenderContext::instance();
    return SDL_SetRenderTarget(context.renderer(), context.backBuffer()) == 0 ? 0 : -1;
}

int Window::present() {
    if (!initialized) return -1;
    MaskLayer::instance().suspend();
    drawScreenLog();
    if (headless) {
        // Nobody sees the window; just hand the queued drawing over.
        SDL_RenderFlush(RenderContext::instance().renderer());
        if (presentsUntilClose > 0) --presentsUntilClose;
    } else {
        showOnWindow();
    }
    MaskLayer::instance().resume();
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
            case SDL_JOYDEVICEADDED:
            case SDL_JOYDEVICEREMOVED:
                JoypadConnection::instance().handleDeviceEvent(event);
                break;
            default:
                break;
        }
    }
    if (closeRequested) closed = true;
    if (headless && presentsUntilClose == 0) closed = true;
    return closed ? -1 : 0;
}

int Window::clear() {
    if (!initialized) return -1;
    MaskLayer::instance().suspend();
    SDL_Renderer* renderer = RenderContext::instance().renderer();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    MaskLayer::instance().resume();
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
    RenderContext::instance().close();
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

bool Window::readPixels(std::vector<std::uint32_t>& argb) {
    if (!initialized) return false;
    RenderContext& context = RenderContext::instance();
    MaskLayer::instance().suspend();
    argb.resize(static_cast<std::size_t>(context.width()) * context.height());
    const bool read = SDL_RenderReadPixels(context.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           argb.data(), context.width() * 4) == 0;
    MaskLayer::instance().resume();
    return read;
}

}  // namespace platform
