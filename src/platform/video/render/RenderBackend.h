#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/Graphics.h"
#include "platform/video/render/ImageStore.h"

namespace platform {

// Blend and filter settings that every drawing call follows.
struct DrawState {
    int blendMode = 0;  // BlendMode
    int blendParam = 255;
    int filter = 0;  // DrawFilter
};

// The window a back end makes and the picture it shows in it.
struct WindowRequest {
    int width = 0;  // the picture
    int height = 0;
    int windowWidth = 0;  // the window's first size
    int windowHeight = 0;
    bool fitToWindow = true;  // else the picture keeps its size at the top-left corner
    bool headless = false;
    const char* title = "";
    Uint32 flags = 0;
};

// A picture centred at (x, y), scaled, turned by `angle` radians clockwise on screen.
struct Turn {
    float x, y;
    double scale, angle;
    bool mirror;
};

// One way of putting the game's pictures on the screen: the window, its frame, and
// every drawing operation of Graphics, Text and the mask screen. The picture is
// `width` x `height`; the window shows it scaled to fit, undistorted and centred, with
// black bars. Drawing follows the draw state it is given. What only benchmarks and tools
// ask of a back end is MeasuredBackend's. Internal to src/platform.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Makes the window (hidden when headless) and what draws into it.
    virtual bool open(const WindowRequest& request) = 0;
    virtual SDL_Window* window() const = 0;
    // "cpu back end", "opengl renderer (llvmpipe …)".
    virtual std::string describe() const = 0;

    virtual void clear() = 0;  // the whole picture to black
    // Shows the frame in the window (visible false: headless, only settle the drawing).
    virtual void present(bool visible) = 0;
    // The picture at its own size, as 0xAARRGGBB; false when the back end has no copy
    // of it at that size.
    virtual bool readPixels(std::vector<std::uint32_t>& argb) = 0;
    // Everything the window shows, bars included.
    virtual bool readWindowPixels(std::vector<std::uint32_t>& argb, int* width, int* height) = 0;

    // At (x, y), at its own size.
    virtual int drawImage(const ImageStore::Image& image, int x, int y, bool transparent,
                          const DrawState& state) = 0;
    virtual int drawTurned(const ImageStore::Image& image, const Turn& turn, bool transparent,
                           const DrawState& state) = 0;
    virtual int fillRect(const SDL_Rect& rect, Color color, const DrawState& state) = 0;
    // A rendered text: white glyphs whose alpha is their coverage, drawn in `color`.
    virtual int drawText(ImageStore::Picture& glyphs, const SDL_Rect& source, int x, int y,
                         Color color, const DrawState& state) = 0;

    // Hands queued drawing over, before something it uses changes.
    virtual void flush() {}
    // Around every change of the mask screen and of its use.
    virtual void maskChanging() {}
    virtual void maskChanged() {}
};

}  // namespace platform
