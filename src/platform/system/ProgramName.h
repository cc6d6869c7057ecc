#pragma once

#include <string>

namespace platform {

// The name that starts every line the platform writes to stderr, so a tool built on the
// game's code speaks as itself.
class ProgramName {
public:
    static void set(const std::string& name);
    static const char* get();  // "kestrava" unless set
};

}  // namespace platform
