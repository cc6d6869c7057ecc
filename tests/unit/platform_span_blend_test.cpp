#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/render/cpu/SpanBlend.h"

using platform::SpanBlend;

namespace {

// Each channel as pixman gives it: the frame's kept share rounded to nearest, then the
// source added, both saturating at 255.
std::uint32_t expected(SpanBlend::Op op, std::uint32_t source, std::uint32_t onto) {
    const std::uint32_t keep = op == SpanBlend::Op::Over ? 255 - (source >> 24) : 255;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t kept = (2 * ((onto >> shift) & 0xFF) * keep + 255) / 510;
        out |= std::min<std::uint32_t>(kept + ((source >> shift) & 0xFF), 255) << shift;
    }
    return out;
}

// A premultiplied picture: each row transparent but for a run in its middle (empty in
// some rows), opaque, half and faint pixels mixed in; a gap of transparent pixels in the
// run must be left alone as well.
std::vector<std::uint32_t> picture(int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0u);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        const int begin = (y * 3) % (width / 2 + 1);
        const int end = width - (y * 5) % (width / 2 + 1);
        for (int x = begin; x < end; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint32_t kind = seed >> 29;
            const std::uint32_t alpha = kind < 3 ? 255 : kind == 7 ? 0 : (seed >> 8) & 0xFF;
            auto channel = [&](int shift) { return ((seed >> shift) & 0xFF) * alpha / 255; };
            pixels[static_cast<std::size_t>(y) * width + x] =
                alpha << 24 | channel(3) << 16 | channel(11) << 8 | channel(19);
        }
    }
    return pixels;
}

struct Placement {
    const char* what;
    int width, height, x, y;
};

TEST(SpanBlend, SpansRunFromTheFirstToPastTheLastPixelThatShows) {
    // Rows of 5: empty (no span), full, inner gap, one pixel, alpha 0 with colour (it still
    // adds).
    const std::vector<std::uint32_t> pixels = {0,           0,           0, 0, 0,            //
                                               1,           1,           1, 1, 1,            //
                                               0,           0xFF000000u, 0, 7, 0,            //
                                               0,           0,           0, 0, 0x80000000u,  //
                                               0x00000001u, 0,           0, 0, 0};
    std::vector<std::uint16_t> spans;
    SpanBlend::measure(pixels.data(), 5, 5, 5, spans);
    const std::vector<std::uint16_t> expectedSpans = {5, 5, 0, 5, 1, 4, 4, 5, 0, 1};
    EXPECT_EQ(spans, expectedSpans);
}

// Every instruction set this processor offers gives pixman's pixels, over and added, for
// pictures of every width a vector's tail can leave, inside the frame and clipped at each
// edge, and leaves every pixel outside the picture's spans and the frame as it was.
TEST(SpanBlend, EveryInstructionSetGivesPixmansPixelsWithinTheFrameAlone) {
    const Placement placements[] = {
        {"one pixel", 1, 1, 10, 10},         {"narrower than a vector", 3, 4, 7, 2},
        {"a vector and a bit", 17, 6, 0, 0}, {"a round bullet's size", 62, 62, 20, 3},
        {"odd width", 45, 9, 33, 20},        {"off the left", 31, 8, -9, 5},
        {"off the right", 40, 8, 70, 5},     {"off the top", 20, 12, 10, -7},
        {"off the bottom", 20, 12, 10, 30},  {"off every side", 100, 60, -10, -12},
        {"wholly off", 10, 10, 90, 2},
    };
    constexpr int kWidth = 80, kHeight = 36, kStride = 96;  // columns past 80 are not the frame's
    const std::vector<std::string> sets = SpanBlend::instructionSets();
    ASSERT_FALSE(sets.empty());
    for (const std::string& set : sets) {
        SpanBlend::choose(set);
        for (const SpanBlend::Op op : {SpanBlend::Op::Over, SpanBlend::Op::Add}) {
            for (const Placement& place : placements) {
                SCOPED_TRACE(set + (op == SpanBlend::Op::Over ? " over, " : " add, ") + place.what);
                const std::vector<std::uint32_t> pixels = picture(place.width, place.height);
                std::vector<std::uint16_t> spans;
                SpanBlend::measure(pixels.data(), place.width, place.width, place.height, spans);
                std::vector<std::uint32_t> frame(static_cast<std::size_t>(kStride) * kHeight);
                for (std::size_t i = 0; i < frame.size(); ++i)
                    frame[i] = static_cast<std::uint32_t>(i * 2654435761u);
                std::vector<std::uint32_t> want = frame;
                for (int y = 0; y < place.height; ++y)
                    for (int x = 0; x < place.width; ++x) {
                        const int fx = place.x + x;
                        const int fy = place.y + y;
                        if (fx < 0 || fy < 0 || fx >= kWidth || fy >= kHeight) continue;
                        std::uint32_t& out = want[static_cast<std::size_t>(fy) * kStride + fx];
                        out = expected(op, pixels[static_cast<std::size_t>(y) * place.width + x],
                                       out);
                    }
                SpanBlend::blend(
                    op, {pixels.data(), place.width, place.width, place.height, spans.data()},
                    place.x, place.y, {frame.data(), kStride, kWidth, kHeight});
                int wrong = 0;
                for (std::size_t i = 0; i < frame.size(); ++i)
                    if (frame[i] != want[i] && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << i % kStride << "," << i / kStride << ": "
                                      << std::hex << frame[i] << " instead of " << want[i];
                EXPECT_EQ(wrong, 0);
            }
        }
    }
    SpanBlend::choose("");
}

}  // namespace
