/*
 * Formats printf-style text, echoes it to stderr and splits it at newlines into lines kept in
 * memory for lines() to return.
 */
#include "platform/ScreenLog.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

namespace {
std::vector<std::string> logLines;
// A print that did not end in '\n' leaves its line open for the next print.
bool lastLineOpen = false;
}  // namespace

void ScreenLog::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its va_list, so it gets a copy and args stays fresh for the
    // second pass.
    va_list measuring;
    va_copy(measuring, args);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length < 0) {
        va_end(args);
        return;
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<std::size_t>(length));
    std::fputs(text.c_str(), stderr);

    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string piece = text.substr(start, end - start);
        if (lastLineOpen)
            logLines.back() += piece;
        else
            logLines.push_back(piece);
        // Printing "a\nb" and then "c\n" stores "a" and "bc".
        lastLineOpen = end == std::string::npos;
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

const std::vector<std::string>& ScreenLog::lines() { return logLines; }

void ScreenLog::clear() {
    logLines.clear();
    // Left true, this would make the next print call back() on an empty vector.
    lastLineOpen = false;
}

}  // namespace platform
