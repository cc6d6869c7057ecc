/*
 * Holds a picture as one row-by-row array of pixels, draws rectangles and blended text into it and
 * writes it out as a PNG. Drawing is clipped pixel by pixel, so shapes may hang over an edge.
 */
#include "Canvas.h"

#include "platform/text/Text.h"
#include "platform/video/Graphics.h"

Canvas::Canvas(int width, int height, std::uint32_t background)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * height, background) {}

void Canvas::set(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = argb;
}

void Canvas::fillRect(int x, int y, int width, int height, std::uint32_t argb) {
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) set(column, row, argb);
}

void Canvas::text(int x, int y, const std::string& text, int size, std::uint32_t rgb, Align align) {
    std::vector<std::uint8_t> coverage;
    int width = 0;
    int height = 0;
    // Text that cannot be rendered leaves the picture as it was. The alignment comes after this
    // because it needs the rendered width.
    if (!platform::Text::renderCoverage(text, size, coverage, &width, &height)) return;
    if (align == Align::Right) x -= width;
    if (align == Align::Centre) x -= width / 2;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const int px = x + column;
            const int py = y + row;
            if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
            const unsigned a = coverage[static_cast<std::size_t>(row) * width + column];
            std::uint32_t& pixel = pixels_[static_cast<std::size_t>(py) * width_ + px];
            std::uint32_t blended = 0xFF000000u;
            for (int shift : {16, 8, 0}) {
                const unsigned under = pixel >> shift & 0xFF;
                const unsigned over = rgb >> shift & 0xFF;
                // Mixes each channel by coverage, with 127 added to round to the nearest: white
                // over black at 128 gives (255 * 128 + 127) / 255 = 128. The result is always
                // opaque.
                blended |= ((over * a + under * (255 - a) + 127) / 255) << shift;
            }
            pixel = blended;
        }
    }
}

bool Canvas::save(const std::string& path) const {
    // `savePng` returns 0 on success.
    return platform::Graphics::savePng(path, pixels_.data(), width_, height_) == 0;
}
