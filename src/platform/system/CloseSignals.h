#pragma once

namespace platform {

// SIGINT and SIGTERM ask the main loop to end, so the game closes as on the close button
// instead of dying mid-frame. Internal to src/platform.
class CloseSignals {
public:
    // Forgets an earlier request and takes the two signals over.
    static void install();
    // Gives the two signals back to the handlers that were there before install().
    static void restore();
    // Safe to call from a signal handler.
    static void request();
    static bool requested();
};

}  // namespace platform
