#pragma once

// Fatal errors: states the game's own logic treats as impossible.
class Error {
public:
    // Shows the message on screen until the window is closed, then exits with 99.
    [[noreturn]] static void finish(const char* message, const char* functionName, int line);
};
