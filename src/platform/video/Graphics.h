#pragma once

#include <cstdint>
#include <string>

namespace platform {

using Color = std::uint32_t;  // 0x00RRGGBB

enum BlendMode : int { BlendNone = 0, BlendAlpha = 1, BlendAdd = 2 };
enum DrawFilter : int { FilterNearest = 0, FilterBilinear = 1 };

// Pictures behind integer handles. A failed load gives -1; every operation
// refuses -1 or an unknown handle with -1 and draws nothing.
class Graphics {
public:
    // A PNG file. Files ending in ".ogv" open as a movie whose picture is its current frame.
    static int loadImage(const std::string& path);
    // A PNG cut into cells, left to right then top to bottom; the cells share one texture.
    // On failure every one of the `count` handles is -1 and the result is -1.
    static int loadDividedImage(const std::string& path, int count, int xCount, int yCount,
                                int cellWidth, int cellHeight, int* handles);
    static int getImageSize(int handle, int* width, int* height);
    // Pixels of a loaded picture as 0xAARRGGBB (for tests and tools); -1 for a movie.
    static int readImagePixels(int handle, std::uint32_t* argb, int capacity);
    // Writes 0xAARRGGBB pixels as a PNG file (for tests and tools).
    static int savePng(const std::string& path, const std::uint32_t* argb, int width, int height);

    static int drawImage(int x, int y, int handle, bool transparent);
    // Centred at (x, y), scaled, turned by `angle` radians clockwise on screen.
    static int drawRotatedImage(float x, float y, double scale, double angle, int handle,
                                bool transparent, bool mirror = false);
    static int fillRect(int x1, int y1, int x2, int y2, Color color);  // x2, y2 exclusive

    // param is clamped to 0..255: opacity for alpha, strength for additive.
    static int setBlendMode(int mode, int param);
    static int setDrawFilter(int filter);

    static Color color(int r, int g, int b);
};

}  // namespace platform
