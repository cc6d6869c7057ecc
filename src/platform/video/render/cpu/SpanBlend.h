#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Blends a premultiplied picture into the frame row by row, only over each row's span of
// pixels that are not wholly transparent, with SIMD code picked for the processor at run
// time. Gives exactly pixman's pixels for OVER and ADD at full opacity: the gain is the
// transparent pixels it never visits and pixman's set-up it skips, which for a crowd of
// small bullets costs more than their pixels. Internal to the cpu back end.
class SpanBlend {
public:
    enum class Op { Over, Add };

    // Premultiplied 0xAARRGGBB rows `stride` pixels apart, and for each row the first
    // pixel that shows and the one past the last (equal when none does).
    struct Picture {
        const std::uint32_t* pixels = nullptr;
        int stride = 0;
        int width = 0, height = 0;
        const std::uint16_t* spans = nullptr;  // 2 * height
    };
    // Where a frame's pixels are: rows `stride` pixels apart.
    struct Frame {
        std::uint32_t* pixels = nullptr;
        int stride = 0;
        int width = 0, height = 0;
    };

    // The spans of `height` rows of `width` pixels, appended to `spans`.
    static void measure(const std::uint32_t* pixels, int stride, int width, int height,
                        std::vector<std::uint16_t>& spans);
    // `picture` with its top-left at (x, y), clipped to the frame.
    static void blend(Op op, const Picture& picture, int x, int y, const Frame& frame);

    // The instruction sets this processor can blend with, best first. Choosing one makes
    // every blend use it, an empty name the best again: for comparing them.
    static std::vector<std::string> instructionSets();
    static void choose(const std::string& name);
};

}  // namespace platform
