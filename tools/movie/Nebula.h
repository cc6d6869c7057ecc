#pragma once

#include <cstdint>
#include <vector>

// The background movie's picture: a dark, slowly churning nebula over a twinkling
// starfield. Every motion repeats a whole number of times per loop, so frame
// `frameCount` would equal frame 0 and the movie loops without a seam.
class Nebula {
public:
    Nebula(int width, int height, int frameCount);

    // Frame `index` (0 to frameCount - 1) as 0x00RRGGBB, row by row.
    void render(int index, std::vector<std::uint32_t>& rgb) const;

private:
    struct Star {
        float x, y;
        float brightness;
        float radius;
        float r, g, b;
        int twinkles;  // whole twinkle cycles per loop, so the loop stays seamless
        float phase;
    };

    void renderClouds(float phase, std::vector<float>& cloud) const;
    void addStars(float phase, std::vector<float>& linear) const;

    int width_;
    int height_;
    int frameCount_;
    int cloudWidth_;
    int cloudHeight_;
    std::vector<Star> stars_;
};
