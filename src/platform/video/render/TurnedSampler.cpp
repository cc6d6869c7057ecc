#include "platform/video/render/TurnedSampler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// Outside the picture, its nearest edge pixel, as a texture clamped to its edge.
std::uint32_t texel(const TurnedSampler::Source& source, int x, int y) {
    x = std::clamp(x, 0, source.width - 1);
    y = std::clamp(y, 0, source.height - 1);
    const std::uint32_t pixel = source.pixels[static_cast<std::ptrdiff_t>(y) * source.stride + x];
    return source.opaque ? pixel | 0xFF000000u : pixel;
}

// The four texels around (x, y), weighted by distance in steps of 1/256, as a GPU does.
std::uint32_t bilinear(const TurnedSampler::Source& source, float x, float y) {
    const float left = std::floor(x);
    const float top = std::floor(y);
    const auto wx = static_cast<std::uint32_t>((x - left) * 256.0f + 0.5f);
    const auto wy = static_cast<std::uint32_t>((y - top) * 256.0f + 0.5f);
    const int ix = static_cast<int>(left);
    const int iy = static_cast<int>(top);
    const std::uint32_t corners[4] = {texel(source, ix, iy), texel(source, ix + 1, iy),
                                      texel(source, ix, iy + 1), texel(source, ix + 1, iy + 1)};
    const std::uint32_t weights[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy,
                                      wx * wy};
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t sum = 0;
        for (int i = 0; i < 4; ++i) sum += ((corners[i] >> shift) & 0xFF) * weights[i];
        result |= ((sum + 32768) >> 16) << shift;
    }
    return result;
}

// How far two sprites placed at the same centre differ: the mean over the pixels either
// covers of the largest difference in a channel.
double meanDifference(const TurnedSampler::Sprite& a, const TurnedSampler::Sprite& b) {
    const int left = std::min(a.left, b.left);
    const int top = std::min(a.top, b.top);
    const int right = std::max(a.left + a.width, b.left + b.width);
    const int bottom = std::max(a.top + a.height, b.top + b.height);
    auto at = [](const TurnedSampler::Sprite& s, int x, int y) -> std::uint32_t {
        x -= s.left;
        y -= s.top;
        if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
        return s.pixels[static_cast<std::size_t>(y) * s.width + x];
    };
    double total = 0.0;
    int counted = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::uint32_t p = at(a, x, y);
            const std::uint32_t q = at(b, x, y);
            if (p == 0 && q == 0) continue;
            int worst = 0;
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                                 static_cast<int>((q >> shift) & 0xFF)));
            total += worst;
            ++counted;
        }
    return counted ? total / counted : 0.0;
}

}  // namespace

bool TurnedSampler::looksTheSameTurned(const Source& source) {
    if (source.width != source.height) return false;
    const Sprite upright = sample(source, {1.0, 0.0, false, true, 0.0f, 0.0f});
    for (double angle : {0.25, 0.5, 0.8, 1.3, 2.2})
        if (meanDifference(upright, sample(source, {1.0, angle, false, true, 0.0f, 0.0f})) >= 6.0)
            return false;
    return true;
}

TurnedSampler::Sprite TurnedSampler::sample(const Source& source, const Placement& placement) {
    const double cosine = std::cos(placement.angle);
    const double sine = std::sin(placement.angle);
    const double halfWidth = source.width * placement.scale / 2;
    const double halfHeight = source.height * placement.scale / 2;
    // Half the quad's extent on screen, then every pixel whose centre may lie in it.
    const double reachX = std::abs(halfWidth * cosine) + std::abs(halfHeight * sine);
    const double reachY = std::abs(halfWidth * sine) + std::abs(halfHeight * cosine);
    const int left = static_cast<int>(std::floor(placement.offsetX - reachX)) - 1;
    const int top = static_cast<int>(std::floor(placement.offsetY - reachY)) - 1;
    const int right = static_cast<int>(std::ceil(placement.offsetX + reachX)) + 1;
    const int bottom = static_cast<int>(std::ceil(placement.offsetY + reachY)) + 1;
    const int width = right - left;
    const int height = bottom - top;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);

    // From screen offsets to the picture's pixels: turned back, scaled back.
    const auto c = static_cast<float>(cosine / placement.scale);
    const auto s = static_cast<float>(sine / placement.scale);
    const auto w = static_cast<float>(source.width);
    const auto h = static_cast<float>(source.height);
    int shownLeft = width, shownTop = height, shownRight = -1, shownBottom = -1;
    for (int row = 0; row < height; ++row) {
        const float dy = static_cast<float>(top + row) + 0.5f - placement.offsetY;
        for (int column = 0; column < width; ++column) {
            const float dx = static_cast<float>(left + column) + 0.5f - placement.offsetX;
            float u = dx * c + dy * s + w / 2;
            const float v = -dx * s + dy * c + h / 2;
            if (placement.mirror) u = w - u;
            if (!(u >= 0.0f && v >= 0.0f && u < w && v < h)) continue;
            const std::uint32_t pixel =
                placement.bilinear ? bilinear(source, u - 0.5f, v - 0.5f)
                                   : texel(source, static_cast<int>(u), static_cast<int>(v));
            if (pixel == 0) continue;
            pixels[static_cast<std::size_t>(row) * width + column] = pixel;
            shownLeft = std::min(shownLeft, column);
            shownRight = std::max(shownRight, column);
            shownTop = std::min(shownTop, row);
            shownBottom = std::max(shownBottom, row);
        }
    }
    Sprite sprite;
    if (shownRight < 0) return sprite;
    sprite.left = left + shownLeft;
    sprite.top = top + shownTop;
    sprite.width = shownRight - shownLeft + 1;
    sprite.height = shownBottom - shownTop + 1;
    sprite.pixels.resize(static_cast<std::size_t>(sprite.width) * sprite.height);
    for (int row = 0; row < sprite.height; ++row)
        std::copy_n(
            pixels.begin() + static_cast<std::ptrdiff_t>(shownTop + row) * width + shownLeft,
            sprite.width, sprite.pixels.begin() + static_cast<std::ptrdiff_t>(row) * sprite.width);
    return sprite;
}

}  // namespace platform
