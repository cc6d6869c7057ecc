#pragma once

#include <string>

#include "platform/video/Window.h"
#include "platform/video/render/RenderBackend.h"

namespace platform {

// What the game asked of its window, recorded until initialize() makes it.
// Internal to src/platform.
struct WindowSettings {
    bool resizable = false;
    bool stretchToWindow = false;
    bool windowed = true;
    std::string title = "Kestrava";
    int width = 1280;  // the picture
    int height = 960;
    int headlessWindowWidth = 0;  // 0: the picture's size
    int headlessWindowHeight = 0;
    Renderer renderer = Renderer::Automatic;

    // The window a back end makes of them; `title` must outlive it.
    WindowRequest request(bool headless) const;
};

}  // namespace platform
