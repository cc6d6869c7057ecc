#pragma once

#include <cstdint>
#include <optional>
#include <string>

// kestrava-sim --track FILE --seed N --frames N (--bot | --script FILE) [--shots DIR]
struct SimOptions {
    std::string track;
    std::uint32_t seed = 0;
    int frames = 0;
    bool bot = false;
    std::string script;  // empty with --bot
    std::string shots;   // empty: no pictures

    static const char* usage();
    // nullopt with `error` set when the arguments are not exactly the ones above.
    static std::optional<SimOptions> parse(int argc, const char* const* argv, std::string& error);
};
