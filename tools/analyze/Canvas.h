#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An ARGB picture to draw the analyser's figure into, text included.
class Canvas {
public:
    enum class Align { Left, Right, Centre };

    Canvas(int width, int height, std::uint32_t background);
    int width() const { return width_; }
    int height() const { return height_; }

    void set(int x, int y, std::uint32_t argb);  // outside the picture: nothing
    void fillRect(int x, int y, int width, int height, std::uint32_t argb);
    // Text with its top at y; x is its left end, right end or centre.
    void text(int x, int y, const std::string& text, int size, std::uint32_t rgb,
              Align align = Align::Left);
    bool save(const std::string& path) const;

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};
