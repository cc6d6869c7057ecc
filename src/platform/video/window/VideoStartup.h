#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts SDL's video, on a display that shows windows unless headless, and the game
// controllers. Internal to src/platform.
class VideoStartup {
public:
    // False, said on stderr, when no display could be opened (headless never opens one).
    static bool start(bool headless);
    // SDL's video and controllers; sound keeps its own.
    static void stop();
    // After stop(): SDL itself, once nothing else of it runs.
    static void quitWhenUnused();

    // Whether Wayland's client library could reach a compositor without complaining on
    // stderr: it needs a socket handed over, an absolute socket path or an absolute
    // XDG_RUNTIME_DIR (the environment's values; nullptr when unset).
    static bool waylandReachable(const char* waylandSocket, const char* waylandDisplay,
                                 const char* runtimeDir);
    // The drivers for SDL to try, in its order: `compiled` without "wayland" unless
    // `wayland`, comma-separated.
    static std::string driversToTry(const std::vector<std::string>& compiled, bool wayland);
};

}  // namespace platform
