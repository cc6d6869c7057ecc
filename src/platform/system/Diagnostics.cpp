/*
 * Formats a printf-style message, puts the program's name before each of its lines and sends the
 * result to stderr in one write. say() formats and leaves the prefixing to lines(), while usage()
 * skips both steps.
 */
#include "platform/system/Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/ProgramName.h"

namespace platform {

std::string Diagnostics::lines(std::string_view message) {
    // Only one final newline is dropped, so "a\n\n" still gives two lines, the second a bare
    // prefix. An empty message gives one bare prefix line.
    if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
    const std::string prefix = std::string(ProgramName::get()) + ": ";
    std::string out;
    for (;;) {
        const std::size_t end = message.find('\n');
        out += prefix;
        out += message.substr(0, end);
        out += '\n';
        if (end == std::string_view::npos) break;
        message.remove_prefix(end + 1);
    }
    return out;
}

void Diagnostics::say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The first vsnprintf only measures and uses up args, so the second needs its own copy.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string message;
    if (length > 0) {
        std::vector<char> text(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        message.assign(text.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
    // One write, so lines from two threads do not interleave.
    const std::string out = lines(message);
    std::fwrite(out.data(), 1, out.size(), stderr);
}

void Diagnostics::usage(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

}  // namespace platform
