#include "platform/video/window/VideoStartup.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/system/Diagnostics.h"

namespace platform {

namespace {

constexpr Uint32 kOurSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;
constexpr int kDisplayAttempts = 4;
constexpr Uint32 kDisplayRetryMs = 250;

bool isWindowless(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool isAbsolute(const char* path) { return path && path[0] == '/'; }

// Left to itself SDL also tries Wayland, whose library prints an error for every try when
// there is no runtime folder: leave it out where it cannot connect anyway.
void chooseDrivers() {
    if (VideoStartup::waylandReachable(SDL_getenv("WAYLAND_SOCKET"), SDL_getenv("WAYLAND_DISPLAY"),
                                       SDL_getenv("XDG_RUNTIME_DIR"))) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        return;
    }
    std::vector<std::string> compiled;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) compiled.emplace_back(SDL_GetVideoDriver(i));
    SDL_SetHint(SDL_HINT_VIDEODRIVER, VideoStartup::driversToTry(compiled, false).c_str());
}

}  // namespace

bool VideoStartup::waylandReachable(const char* waylandSocket, const char* waylandDisplay,
                                    const char* runtimeDir) {
    return waylandSocket || isAbsolute(waylandDisplay) || isAbsolute(runtimeDir);
}

std::string VideoStartup::driversToTry(const std::vector<std::string>& compiled, bool wayland) {
    std::string list;
    for (const std::string& driver : compiled) {
        if (!wayland && SDL_strcasecmp(driver.c_str(), "wayland") == 0) continue;
        if (!list.empty()) list += ',';
        list += driver;
    }
    return list;
}

bool VideoStartup::start(bool headless) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours ask the loop to end instead
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The player's SDL_VIDEODRIVER is taken as it stands.
    const bool driverChosen = headless || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    if (headless) {
        // Overrides SDL_VIDEODRIVER too: headless must never touch a display.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else if (driverChosen) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    } else {
        chooseDrivers();
    }
    // When no display answers, SDL falls back to a driver without windows and the game would
    // run unseen. A display can refuse a connection for a moment (an X server resets as its
    // last client leaves), so ask again a few times, then give up aloud.
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Diagnostics::say("cannot start video: %s", SDL_GetError());
            return false;
        }
        if (driverChosen || !isWindowless(SDL_GetCurrentVideoDriver())) break;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (attempt == kDisplayAttempts) {
            Diagnostics::say("cannot start video: no display could be opened");
            return false;
        }
        SDL_Delay(kDisplayRetryMs);
    }
    // Pads are optional; headless ones come from tests. The controller layer brings SDL's
    // mapping database and the player's own (SDL_GAMECONTROLLERCONFIG).
    if (!headless && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Diagnostics::say("no joypad support: %s", SDL_GetError());
    return true;
}

void VideoStartup::stop() { SDL_QuitSubSystem(kOurSubsystems); }

void VideoStartup::quitWhenUnused() {
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace platform
