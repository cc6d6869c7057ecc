#pragma once

#include <optional>
#include <string>

// kestrava [--replay FILE] | --help | --version
struct GameOptions {
    bool help = false;
    bool version = false;
    std::string replay;  // empty: play as usual

    static const char* usage();
    // nullopt with `error` set when the arguments are not exactly those above.
    static std::optional<GameOptions> parse(int argc, const char* const* argv, std::string& error);
};
