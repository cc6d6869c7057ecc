#pragma once

#include <cstdarg>
#include <optional>
#include <string>

namespace platform {

// printf-style formatting into a string of whatever length it needs.
class FormattedText {
public:
    // nullopt when the format cannot be expanded.
    static std::optional<std::string> expand(const char* format, va_list args);
};

}  // namespace platform
