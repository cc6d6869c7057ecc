#pragma once

#include <string>

#include "platform/video/Window.h"

namespace platform {

// How the game picks its back end by itself. Internal to src/platform.
class BackendChoice {
public:
    // KESTRAVA_RENDERER's value (nullptr when unset): cpu, gpu or null; Automatic when
    // unset, empty or unknown (said on stderr).
    static Renderer fromEnvironment(const char* value);
    // Whether an OpenGL renderer's name is one of Mesa's software rasterisers.
    static bool isSoftwareRasteriser(const std::string& glRenderer);
    // False when the machine has no device a hardware renderer could draw with, so that
    // the game need not load OpenGL only to learn that.
    static bool gpuDeviceMayExist();
};

}  // namespace platform
