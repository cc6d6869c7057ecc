/*
 * Formats twice: the first pass only measures, the second writes into a string of exactly that
 * length.
 */
#include "platform/text/FormattedText.h"

#include <cstdio>

namespace platform {

std::optional<std::string> FormattedText::expand(const char* format, va_list args) {
    va_list measuring;
    // vsnprintf uses up the list it is given, so measuring needs its own copy.
    va_copy(measuring, args);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length < 0) return std::nullopt;
    // One byte more for the closing NUL, cut off again below: "abc" takes 4 bytes, then shrinks to
    // 3.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace platform
