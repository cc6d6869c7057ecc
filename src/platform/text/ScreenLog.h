#pragma once

#include <string>
#include <vector>

namespace platform {

// Text printed here is drawn over the picture, from the top left, at every
// later present; it is echoed to stderr as well (Diagnostics).
class ScreenLog {
public:
    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static const std::vector<std::string>& lines();
    static void clear();
    // The lines over the picture, in white from the top left, leaving the draw state and the
    // font size as they were. The window does it before each present.
    static void draw();
};

}  // namespace platform
