/*
 * Compares the fast sampler for turned and scaled pictures with a slow reference that follows the
 * definition one pixel at a time. The reference walks a box around the turned picture, maps each
 * pixel centre back into the picture, samples there, and trims the result to the pixels that are
 * not zero. The test runs both over a range of pictures and placements for each instruction set on
 * offer, and requires the same position, size and pixels. Equality is to the bit, so the order and
 * precision of the reference's float steps are part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/render/TurnedSampler.h"
#include "platform/video/render/cpu/SpanBlend.h"

using platform::SpanBlend;
using platform::TurnedSampler;

namespace {

// The sampling pixel by pixel, as the header defines it: every pixel of a box around the
// quad whose centre, mapped back into the picture (float steps in this order), lies inside
// it, from the texel under it or the four around it. Trimmed to what shows.
TurnedSampler::Sprite definition(const TurnedSampler::Source& source,
                                 const TurnedSampler::Placement& placement) {
    // Coordinates beyond the picture are held to its edge, so filtering at the rim repeats the
    // edge texel instead of reading the neighbouring pixels of the page.
    auto texel = [&](int x, int y) {
        x = std::clamp(x, 0, source.width - 1);
        y = std::clamp(y, 0, source.height - 1);
        const std::uint32_t pixel = source.pixels[y * source.stride + x];
        // An opaque picture's alpha byte is ignored and taken as 255, so none of its pixels can
        // count as empty.
        return source.opaque ? pixel | 0xFF000000u : pixel;
    };
    auto bilinear = [&](float x, float y) {
        // Rounding down, not towards zero, matters at the rim: x = -0.5 gives left = -1 and a
        // weight of 128, where a cast alone would give 0.
        const float left = std::floor(x);
        const float top = std::floor(y);
        // The fraction in 256ths, rounded to nearest: 2.25 gives 64. A fraction just under 1 can
        // round up to 256, which puts all the weight on the next texel.
        const auto wx = static_cast<std::uint32_t>((x - left) * 256.0f + 0.5f);
        const auto wy = static_cast<std::uint32_t>((y - top) * 256.0f + 0.5f);
        const int ix = static_cast<int>(left);
        const int iy = static_cast<int>(top);
        const std::uint32_t corners[4] = {texel(ix, iy), texel(ix + 1, iy), texel(ix, iy + 1),
                                          texel(ix + 1, iy + 1)};
        // The four weights add up to 256 x 256 = 65536, whatever the fractions.
        const std::uint32_t weights[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy,
                                          wx * wy};
        std::uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            std::uint32_t sum = 0;
            for (int i = 0; i < 4; ++i) sum += ((corners[i] >> shift) & 0xFF) * weights[i];
            // Adding half of 65536 before the shift rounds to nearest. The largest sum, 255 x
            // 65536 + 32768, fits in 32 bits and comes out as 255, so no channel spills into the
            // next.
            result |= ((sum + 32768) >> 16) << shift;
        }
        return result;
    };
    const double cosine = std::cos(placement.angle);
    const double sine = std::sin(placement.angle);
    // Half the width and height of the upright box around the turned picture. For 16 x 16 at scale
    // 1 turned by 45 degrees, both are about 11.3.
    const double reachX = std::abs(source.width * placement.scale / 2 * cosine) +
                          std::abs(source.height * placement.scale / 2 * sine);
    const double reachY = std::abs(source.width * placement.scale / 2 * sine) +
                          std::abs(source.height * placement.scale / 2 * cosine);
    // One pixel more on each side, so that rounding cannot cut off a pixel that belongs. The right
    // and bottom limits are exclusive.
    const int left = static_cast<int>(std::floor(placement.offsetX - reachX)) - 1;
    const int top = static_cast<int>(std::floor(placement.offsetY - reachY)) - 1;
    const int right = static_cast<int>(std::ceil(placement.offsetX + reachX)) + 1;
    const int bottom = static_cast<int>(std::ceil(placement.offsetY + reachY)) + 1;
    // Dividing by the scale makes this the way back from screen to picture. The division is done
    // in double and narrowed once; narrowing earlier could change the last bit and so move a pixel
    // across an edge.
    const auto c = static_cast<float>(cosine / placement.scale);
    const auto s = static_cast<float>(sine / placement.scale);
    const auto w = static_cast<float>(source.width);
    const auto h = static_cast<float>(source.height);
    std::vector<std::uint32_t> box(static_cast<std::size_t>(right - left) * (bottom - top));
    // Limits that enclose nothing until a pixel shows, which the test after the loops relies on.
    int shownLeft = right, shownTop = bottom, shownRight = left - 1, shownBottom = top - 1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // The half takes the pixel's centre, not its corner. For a 16 wide picture, unturned
            // at offset 0, x = -8 gives dx = -7.5 and u = 0.5, the middle of the first texel.
            const float dy = static_cast<float>(y) + 0.5f - placement.offsetY;
            const float dx = static_cast<float>(x) + 0.5f - placement.offsetX;
            float u = dx * c + dy * s + w / 2;
            const float v = -dx * s + dy * c + h / 2;
            // Mirrors in picture space, after the turn is undone, so the outline's angle is
            // unaffected. It comes before the bounds test because u = 0 turns into w, which lies
            // outside.
            if (placement.mirror) u = w - u;
            // The left and top edges are inside, the right and bottom ones are not. Since u and v
            // cannot be negative past this line, the cast to int below rounds down.
            if (!(u >= 0.0f && v >= 0.0f && u < w && v < h)) continue;
            // Texel centres lie at halves, hence the shift by 0.5 for filtering: u = 0.5 becomes 0
            // and gives the first texel unmixed.
            const std::uint32_t pixel = placement.bilinear
                                            ? bilinear(u - 0.5f, v - 0.5f)
                                            : texel(static_cast<int>(u), static_cast<int>(v));
            // Only a pixel that is zero in all four channels is skipped; colour at alpha 0 still
            // widens the trimmed area.
            if (pixel == 0) continue;
            box[static_cast<std::size_t>(y - top) * (right - left) + (x - left)] = pixel;
            shownLeft = std::min(shownLeft, x);
            shownRight = std::max(shownRight, x);
            shownTop = std::min(shownTop, y);
            shownBottom = std::max(shownBottom, y);
        }
    TurnedSampler::Sprite sprite;
    // With nothing to show, the result is a default sprite, and the sampler must return the same.
    if (shownRight < shownLeft) return sprite;
    sprite.left = shownLeft;
    sprite.top = shownTop;
    // The shown limits are inclusive, hence the 1: columns -8 to 7 make 16.
    sprite.width = shownRight - shownLeft + 1;
    sprite.height = shownBottom - shownTop + 1;
    for (int y = shownTop; y <= shownBottom; ++y)
        for (int x = shownLeft; x <= shownRight; ++x)
            sprite.pixels.push_back(
                box[static_cast<std::size_t>(y - top) * (right - left) + (x - left)]);
    return sprite;
}

// A premultiplied picture with transparent, faint, half and opaque pixels, inside a larger
// page so that the stride differs from the width.
std::vector<std::uint32_t> page(int stride, int rows) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride) * rows);
    // A fixed seed gives the same page on every run, so a failure can be repeated.
    std::uint32_t seed = 99;
    for (std::uint32_t& pixel : pixels) {
        seed = seed * 1664525u + 1013904223u;
        // The top three bits give 0 to 7: 0 and 1 make a transparent pixel, 2 to 4 an opaque one,
        // and 5 to 7 take their alpha from other bits.
        const std::uint32_t kind = seed >> 29;
        const std::uint32_t alpha = kind < 2 ? 0 : kind < 5 ? 255 : (seed >> 8) & 0xFF;
        // Scaling by alpha keeps each channel at or below it, as premultiplied pixels require.
        auto channel = [&](int shift) { return ((seed >> shift) & 0xFF) * alpha / 255; };
        pixel = alpha << 24 | channel(3) << 16 | channel(11) << 8 | channel(19);
    }
    return pixels;
}

// Each row is sampled only where the quad may reach, several pixels at a time: whatever the
// turn, scale, mirroring, filter or sub-pixel offset, and on every instruction set, the
// pixels are the definition's, to the bit.
TEST(TurnedSampler, EveryInstructionSetSamplesAsDefinedPixelByPixel) {
    constexpr int kStride = 64;
    const std::vector<std::uint32_t> pixels = page(kStride, 48);
    struct Picture {
        int x, y, width, height;
        bool opaque;
    };
    // Each picture must lie within the page of 64 x 48; the last reaches column 53 and row 45.
    // They range from a single pixel to wide and tall strips with odd sizes.
    const Picture pictures[] = {{3, 2, 16, 16, false},
                                {0, 0, 1, 1, false},
                                {10, 5, 40, 3, false},
                                {1, 7, 7, 29, true},
                                {20, 20, 33, 25, false}};
    const double kQuarter = std::acos(0.0);
    // Besides ordinary turns there are exact quarter and half turns, and turns 1e-4 away from
    // upright or a quarter. There an edge drifts by one pixel in about 10,000, so finding where a
    // row enters the picture means dividing by a number close to zero.
    const TurnedSampler::Placement placements[] = {
        {1.0, 0.0, false, false, 0.0f, 0.0f},      {1.0, 0.0, false, true, 0.5f, 0.5f},
        {1.0, kQuarter, false, false, 0.5f, 0.0f}, {1.0, 2 * kQuarter, true, true, 0.0f, 0.5f},
        {1.0, 0.3, false, true, 0.0f, 0.0f},       {2.7, 1.1, true, false, 0.25f, 0.75f},
        {0.5, 2.5, false, true, 0.5f, 0.0f},       {3.3, 0.7, false, true, 0.9f, 0.1f},
        {1.5, -4.0, true, true, 0.5f, 0.5f},       {0.25, 5.9, false, false, 0.0f, 0.0f},
        {1.0, 1e-4, false, true, 0.5f, 0.5f},      {1.0, kQuarter + 1e-4, true, false, 0.0f, 0.5f},
    };
    const std::vector<std::string> sets = SpanBlend::instructionSets();
    // Without a set to try, the loop would pass having compared nothing.
    ASSERT_FALSE(sets.empty());
    for (const std::string& set : sets) {
        SpanBlend::choose(set);
        for (const Picture& picture : pictures)
            for (const TurnedSampler::Placement& placement : placements) {
                SCOPED_TRACE(testing::Message()
                             << set << ": " << picture.width << " x " << picture.height
                             << ", scale " << placement.scale << ", angle " << placement.angle
                             << (placement.mirror ? ", mirrored" : "")
                             << (placement.bilinear ? ", bilinear" : "") << ", offset "
                             << placement.offsetX << "," << placement.offsetY);
                // Points at the picture's top left pixel inside the page and passes the page's
                // stride, so a read past the picture's edge picks up foreign pixels and shows as a
                // difference.
                const TurnedSampler::Source source{pixels.data() + picture.y * kStride + picture.x,
                                                   kStride, picture.width, picture.height,
                                                   picture.opaque};
                const TurnedSampler::Sprite want = definition(source, placement);
                const TurnedSampler::Sprite got = TurnedSampler::sample(source, placement);
                EXPECT_EQ(got.left, want.left);
                EXPECT_EQ(got.top, want.top);
                EXPECT_EQ(got.width, want.width);
                EXPECT_EQ(got.height, want.height);
                // Compared as a plain condition, so a failure does not print two long lists of
                // pixels.
                EXPECT_TRUE(got.pixels == want.pixels);
            }
    }
    SpanBlend::choose("");
}

}  // namespace
