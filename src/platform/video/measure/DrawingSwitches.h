#pragma once

#include <cstdint>

namespace platform {

// The drawing's measurement-only switches, for benchmarks, tools and white-box tests; each
// does nothing before Window::initialize.
class DrawingSwitches {
public:
    // Turned pictures are prepared in full (looked up, batched or taken from the cache of
    // turned copies) but not drawn. For measuring the game's own drawing cost without the
    // pixels'.
    static void setNullDrawing(bool on);
    // gpu: turned pictures are drawn whole, their wholly transparent border included, as
    // they were before it was left out. For measuring what that saves and showing it
    // changes no pixel.
    static void setDrawingWholePictures(bool on);
    // Waits until all the game's drawing so far is done; returns a pixel of it.
    static std::uint32_t finish();
};

}  // namespace platform
