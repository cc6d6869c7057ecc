#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/Graphics.h"

namespace platform {

// The default font: a Japanese-capable face found through fontconfig.
// Without any usable font, drawing does nothing and widths are 0 (said once on stderr).
class Text {
public:
    static constexpr Color NoEdge = 0xFF000000u;

    static int setFontSize(int size);
    static int fontSize();
    // Text is UTF-8; invalid bytes draw as U+FFFD. Blending follows Graphics::setBlendMode.
    static int draw(int x, int y, const std::string& text, Color color, Color edgeColor = NoEdge);
    static int drawFormatted(int x, int y, Color color, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    static int width(const std::string& text);
    // The text's coverage (0..255 per pixel, row by row) at `size`, without a window:
    // for tools that draw text into pictures of their own.
    static bool renderCoverage(const std::string& text, int size,
                               std::vector<std::uint8_t>& coverage, int* width, int* height);
    static bool hasFont();
};

}  // namespace platform
