/*
 * Turns the command line into a GameOptions in one pass from left to right. The first argument it
 * can't accept ends the pass with a message, so no partly filled options reach the caller.
 */
#include "app/GameOptions.h"

#include <string_view>

const char* GameOptions::usage() {
    return "usage: kestrava [--replay FILE]\n"
           "       kestrava --help | --version\n"
           "A bullet-hell boss fight that fires to the music of your own tracks.\n"
           "  --replay FILE  play a recorded game in the window, then return\n"
           "  --help         show this text\n"
           "  --version      show the game's version\n"
           "Replays of your games are kept in $XDG_DATA_HOME/kestrava/replays\n"
           "(~/.local/share/kestrava/replays).\n";
}

std::optional<GameOptions> GameOptions::parse(int argc, const char* const* argv,
                                              std::string& error) {
    auto fail = [&error](std::string message) {
        error = std::move(message);
        return std::nullopt;
    };
    GameOptions options;
    bool hasReplay = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            // Scanning goes on after this flag, so a bad argument later still fails the whole
            // parse.
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--replay" || argument.starts_with("--replay=")) {
            if (hasReplay) return fail("--replay given twice");
            std::string value;
            if (argument == "--replay") {
                if (i + 1 >= argc) return fail("--replay needs a file");
                // Stepping i here keeps the loop from reading the file name as an option.
                value = argv[++i];
            } else {
                // sizeof counts the closing zero, so 10 - 1 = 9 characters are skipped:
                // --replay=a.rep leaves a.rep.
                value = argument.substr(sizeof "--replay=" - 1);
            }
            if (value.empty()) return fail("--replay needs a file");
            options.replay = value;
            hasReplay = true;
        } else {
            return fail("unexpected argument \"" + std::string(argument) + "\"");
        }
    }
    return options;
}
