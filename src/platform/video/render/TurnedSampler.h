#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A picture turned and scaled, sampled pixel by pixel as a GPU rasterises a textured
// quad: a pixel is drawn when its centre lies inside the quad, from the texel under its
// centre (nearest) or from the four around it weighted by distance (bilinear, clamped to
// the picture's edge). Pixels are premultiplied. Internal to src/platform.
class TurnedSampler {
public:
    struct Source {
        const std::uint32_t* pixels;  // premultiplied, the picture's top-left pixel
        int stride;                   // in pixels
        int width, height;
        bool opaque;  // the colours alone: every pixel made opaque
    };
    struct Placement {
        double scale, angle;  // turned clockwise on screen
        bool mirror, bilinear;
        float offsetX, offsetY;  // the centre within its pixel, 0 to 1
    };
    // The sampled pixels, row by row; (left, top) is where the first lies relative to the
    // pixel holding the centre. Trimmed to what shows; empty when nothing does.
    struct Sprite {
        std::vector<std::uint32_t> pixels;
        int left = 0, top = 0, width = 0, height = 0;
    };

    static Sprite sample(const Source& source, const Placement& placement);
    // Whether the picture, turned by any angle, looks as it does unturned up to the
    // sampling's own jitter (a round bullet): such a picture is drawn unturned.
    static bool looksTheSameTurned(const Source& source);
};

}  // namespace platform
