/*
 * Keeps a list of text lines shared by the whole process and paints them over the picture.
 * Printing formats the text, echoes it and splits it at newlines into the list, where an
 * unfinished last line is continued by the next print. Drawing borrows the shared draw state and
 * font size, and puts both back afterwards.
 */
#include "platform/text/ScreenLog.h"

#include <cstdarg>
#include <cstdio>

#include "platform/system/Diagnostics.h"
#include "platform/text/FormattedText.h"
#include "platform/text/Text.h"
#include "platform/video/render/RenderContext.h"

namespace platform {

namespace {
constexpr int kFontSize = 16;
constexpr int kLineSpacing = 4;
std::vector<std::string> logLines;
// A print that did not end in '\n' leaves its line open for the next print.
bool lastLineOpen = false;
}  // namespace

void ScreenLog::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::optional<std::string> expanded = FormattedText::expand(format, args);
    va_end(args);
    if (!expanded) return;
    const std::string& text = *expanded;
    Diagnostics::say("%s", text.c_str());

    // Printing "a\nb" stores a and leaves b open; printing "c\n" next turns b into bc and closes
    // it.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string piece = text.substr(start, end - start);
        if (lastLineOpen)
            logLines.back() += piece;
        else
            logLines.push_back(piece);
        lastLineOpen = end == std::string::npos;
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

const std::vector<std::string>& ScreenLog::lines() { return logLines; }

void ScreenLog::clear() {
    logLines.clear();
    // An open line must not outlive the list, or the next print would append to the back of an
    // empty vector.
    lastLineOpen = false;
}

void ScreenLog::draw() {
    if (logLines.empty()) return;
    DrawState& state = RenderContext::instance().drawState();
    const DrawState saved = state;
    const int savedSize = Text::fontSize();
    state = DrawState{};
    Text::setFontSize(kFontSize);
    int y = 0;
    for (const std::string& line : logLines) {
        Text::draw(0, y, line, 0xFFFFFF);
        y += kFontSize + kLineSpacing;
    }
    Text::setFontSize(savedSize);
    state = saved;
}

}  // namespace platform
