/*
 * Answers three questions for choosing a renderer: what the environment's value asks for, whether
 * an OpenGL name means software drawing, and whether a GPU device is present.
 */
#include "platform/video/render/BackendChoice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/system/Diagnostics.h"

namespace platform {

Renderer BackendChoice::fromEnvironment(const char* value) {
    if (!value || !*value) return Renderer::Automatic;
    const std::string name = value;
    // Names must match exactly: "CPU" counts as unknown.
    if (name == "cpu") return Renderer::Cpu;
    if (name == "gpu") return Renderer::Gpu;
    if (name == "null") return Renderer::Null;
    Diagnostics::say("KESTRAVA_RENDERER=%s is not cpu, gpu or null; choosing by itself", value);
    return Renderer::Automatic;
}

bool BackendChoice::isSoftwareRasteriser(const std::string& glRenderer) {
    std::string name = glRenderer;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Found anywhere in the lower-cased name, as drivers add details after it.
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

bool BackendChoice::gpuDeviceMayExist() {
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidia0", error)) return true;
    // Render nodes are named like renderD128. The error code makes a missing directory an empty
    // range instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

}  // namespace platform
