#pragma once

#include <string>
#include <string_view>

namespace platform {

// The one way to stderr for the game and its tools: every line is "<program>: <message>"
// (ProgramName), each line of a longer message too, so a log shows who spoke.
class Diagnostics {
public:
    // printf-style; the final newline is optional.
    static void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // A command line's usage text after its refusal: the text as it stands, unprefixed.
    static void usage(std::string_view text);
    // What say() writes for `message`: the lines prefixed, the last one ended.
    static std::string lines(std::string_view message);
};

}  // namespace platform
