/*
 * Paints one frame of a looping night sky at a time. The constructor scatters the stars once;
 * render turns a frame index into a phase from 0 to just under 1, builds a half-size cloud field,
 * stretches it over a dark base colour, adds the stars and packs the result into pixels. Light is
 * summed as floats and clamped only while packing, so stars brighten the clouds beneath them. A
 * frame depends only on its index and the constructor's values, so frames can be rendered in any
 * order.
 */
#include "Nebula.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kOctaves = 5;
constexpr int kStars = 1100;
// Clouds are smooth: drawn at half size and stretched.
constexpr int kCloudScale = 2;

// Perlin's quintic curve: it runs from 0 to 1 with no slope or curvature at either end, so
// neighbouring noise cells join without visible creases.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float mix(float a, float b, float t) { return a + (b - a) * t; }

// Scrambles a lattice corner into a number that is the same whichever cell asks for it, which is
// what makes neighbouring cells agree on their shared corners. The arithmetic is unsigned, so
// negative coordinates and overflow simply wrap.
std::uint32_t hash(std::int32_t x, std::int32_t y, std::int32_t z) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^
                      static_cast<std::uint32_t>(y) * 0xD8163841u ^
                      static_cast<std::uint32_t>(z) * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// The dot product of the offset with the direction the hash picks. Each direction has one zero
// component, so a sum of two terms is enough; default takes remainder 11.
float gradientDot(std::uint32_t h, float x, float y, float z) {
    // The twelve edge directions of a cube, as in improved Perlin noise.
    switch (h % 12) {
    case 0:
        return x + y;
    case 1:
        return -x + y;
    case 2:
        return x - y;
    case 3:
        return -x - y;
    case 4:
        return x + z;
    case 5:
        return -x + z;
    case 6:
        return x - z;
    case 7:
        return -x - z;
    case 8:
        return y + z;
    case 9:
        return -y + z;
    case 10:
        return y - z;
    default:
        return -y - z;
    }
}

// Gradient noise, repeating every `period` units along z (time).
float noise(float x, float y, float z, int period) {
    // Floor and not a plain cast, because the sway and the seeds push coordinates below zero: -0.3
    // belongs to cell -1 with offset 0.7. A cast would give cell 0 and an offset outside the 0..1
    // that fade expects.
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
    const auto iz = static_cast<std::int32_t>(fz);
    const float dx = x - fx, dy = y - fy, dz = z - fz;
    // The % operator keeps the sign, hence the second step: with period 3, layer -1 becomes 2. The
    // layer after 2 is 0 again, so the end of the loop blends into its beginning.
    const std::int32_t z0 = ((iz % period) + period) % period;
    const std::int32_t z1 = (z0 + 1) % period;
    // The first three arguments choose the corner, the last three are the vector from that corner
    // to the point, so the far corners subtract 1. The layer arrives already wrapped.
    auto corner = [&](int cx, int cy, std::int32_t cz, float ox, float oy, float oz) {
        return gradientDot(hash(ix + cx, iy + cy, cz), ox, oy, oz);
    };
    const float u = fade(dx), v = fade(dy), w = fade(dz);
    const float a = mix(corner(0, 0, z0, dx, dy, dz), corner(1, 0, z0, dx - 1, dy, dz), u);
    const float b = mix(corner(0, 1, z0, dx, dy - 1, dz), corner(1, 1, z0, dx - 1, dy - 1, dz), u);
    const float c = mix(corner(0, 0, z1, dx, dy, dz - 1), corner(1, 0, z1, dx - 1, dy, dz - 1), u);
    const float d =
        mix(corner(0, 1, z1, dx, dy - 1, dz - 1), corner(1, 1, z1, dx - 1, dy - 1, dz - 1), u);
    // The eight corners were blended in pairs along x; this folds the four results along y and
    // then along z.
    return mix(mix(a, b, v), mix(c, d, v), w);
}

// Octaves of noise; finer octaves churn faster but every one repeats once per loop.
float cloudNoise(float x, float y, float phase, float seed) {
    float sum = 0.0f, amplitude = 0.5f, frequency = 1.0f;
    for (int octave = 0; octave < kOctaves; ++octave) {
        // Octave 0 crosses 2 time cells per loop and octave 4 crosses 6. The phase is multiplied
        // by the same number that noise wraps at, so phase 1 would land exactly on phase 0.
        const int period = 2 + octave;
        sum += amplitude * noise(x * frequency + seed, y * frequency - seed,
                                 phase * static_cast<float>(period), period);
        amplitude *= 0.5f;
        // Not quite doubling keeps the cell borders of the octaves from lining up.
        frequency *= 2.03f;
    }
    return sum;
}

// Eases from 0 at edge0 to 1 at edge1 and stays flat beyond them. The edges must differ, or the
// division has nothing to divide by.
float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A fixed-seed generator, so the starfield is the same on every run.
class Lcg {
public:
    // Uses the top 24 bits of the state, which a float holds exactly, so the result can be 0 but
    // never reaches 1.
    float next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(state_ >> 40) / static_cast<float>(1 << 24);
    }

private:
    std::uint64_t state_ = 0x4B65737472617661ull;
};

}  // namespace

// The two spare cloud columns and rows give the stretch in render a neighbour to blend with. At
// width 1280 there are 642 columns, and the last pixel samples at 639.75, reading columns 639 and
// 640.
Nebula::Nebula(int width, int height, int frameCount)
    : width_(width),
      height_(height),
      frameCount_(frameCount),
      cloudWidth_(width / kCloudScale + 2),
      cloudHeight_(height / kCloudScale + 2) {
    // Every star draws its numbers from this one sequence, so adding, removing or reordering a
    // next() call changes the whole starfield.
    Lcg random;
    for (int i = 0; i < kStars; ++i) {
        Star star;
        star.x = random.next() * static_cast<float>(width);
        star.y = random.next() * static_cast<float>(height);
        // The fourth power below keeps most stars dim: a size of 0.5 gives a brightness of about
        // 0.16, while a size near 1 gives nearly 1.
        const float size = random.next();
        // Mostly faint pinpricks, a few bright ones.
        star.brightness = 0.10f + 0.9f * size * size * size * size;
        star.radius = 0.55f + 0.9f * size * size;
        const float tint = random.next();
        star.r = 0.80f + 0.20f * tint;
        star.g = 0.85f;
        star.b = 1.00f - 0.25f * tint;
        // Since next() stays below 1, this is 1, 2 or 3.
        star.twinkles = 1 + static_cast<int>(random.next() * 3.0f);
        star.phase = random.next();
        stars_.push_back(star);
    }
}

void Nebula::renderClouds(float phase, std::vector<float>& cloud) const {
    // The whole field sways once round a small circle per loop: a drift that comes back.
    const float swayX = 0.18f * std::cos(2.0f * kPi * phase);
    const float swayY = 0.12f * std::sin(2.0f * kPi * phase);
    // The picture's width spans about 3.2 noise units at any size, and y uses the same scale so
    // the clouds aren't squashed.
    const float scale = 3.2f / static_cast<float>(cloudWidth_);
    cloud.assign(static_cast<std::size_t>(cloudWidth_) * cloudHeight_ * 3, 0.0f);
    for (int y = 0; y < cloudHeight_; ++y)
        for (int x = 0; x < cloudWidth_; ++x) {
            const float px = static_cast<float>(x) * scale + swayX;
            const float py = static_cast<float>(y) * scale + swayY;
            // Warped twice: the noise bent by noise gives wisps instead of blobs.
            const float qx = cloudNoise(px, py, phase, 0.0f);
            // The last argument only shifts where the noise is sampled, so the two warps and the
            // density come from different places and don't move in step.
            const float qy = cloudNoise(px, py, phase, 5.2f);
            const float density = cloudNoise(px + 1.6f * qx, py + 1.6f * qy, phase, 11.7f);
            // A density of 0.2 gives a body of 0.5 but a core of only about 0.03, which is squared
            // further down, so the rose glow shows only in the thickest parts.
            const float body = smoothstep(-0.15f, 0.55f, density);
            const float core = smoothstep(0.15f, 0.6f, density);
            // Violet where the warp leans one way, teal the other, rose in the dense cores.
            const float hue = smoothstep(-0.35f, 0.35f, qx - 0.5f * qy);
            float r = mix(0.32f, 0.06f, hue), g = mix(0.10f, 0.26f, hue),
                  b = mix(0.52f, 0.40f, hue);
            r = r * body + 0.30f * core * core;
            g = g * body + 0.08f * core * core;
            b = b * body + 0.18f * core * core;
            float* out = &cloud[(static_cast<std::size_t>(y) * cloudWidth_ + x) * 3];
            out[0] = r;
            out[1] = g;
            out[2] = b;
        }
}

void Nebula::addStars(float phase, std::vector<float>& linear) const {
    for (const Star& star : stars_) {
        // Swings between 0.4 and 1.0, so a star dims but never goes out.
        const float twinkle =
            0.7f +
            0.3f * std::sin(2.0f * kPi * (static_cast<float>(star.twinkles) * phase + star.phase));
        const float level = star.brightness * twinkle;
        // Each star touches at most 5 by 5 pixels: x = 10.3 covers columns 8 to 12. The loop
        // bounds cut that window off at the picture's edges, which keeps the index valid.
        const int left = static_cast<int>(star.x - 2.0f), top = static_cast<int>(star.y - 2.0f);
        for (int y = std::max(0, top); y <= std::min(height_ - 1, top + 4); ++y)
            for (int x = std::max(0, left); x <= std::min(width_ - 1, left + 4); ++x) {
                const float dx = static_cast<float>(x) + 0.5f - star.x;
                const float dy = static_cast<float>(y) + 0.5f - star.y;
                const float glow = std::exp(-(dx * dx + dy * dy) / (star.radius * star.radius));
                float* out = &linear[(static_cast<std::size_t>(y) * width_ + x) * 3];
                out[0] += level * glow * star.r;
                out[1] += level * glow * star.g;
                out[2] += level * glow * star.b;
            }
    }
}

void Nebula::render(int index, std::vector<std::uint32_t>& rgb) const {
    const float phase = static_cast<float>(index) / static_cast<float>(frameCount_);
    std::vector<float> cloud;
    renderClouds(phase, cloud);
    std::vector<float> picture(static_cast<std::size_t>(width_) * height_ * 3);
    const float cx = static_cast<float>(width_) / 2, cy = static_cast<float>(height_) / 2;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Bilinear stretch of the half-size clouds.
            const float sx = (static_cast<float>(x) + 0.5f) / kCloudScale;
            const float sy = (static_cast<float>(y) + 0.5f) / kCloudScale;
            // Pixel 5 samples at 2.75, so it takes a quarter of cloud column 2 and three quarters
            // of column 3. Samples are never negative, so the cast rounds down.
            const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            const float tx = sx - static_cast<float>(x0), ty = sy - static_cast<float>(y0);
            auto at = [&](int px, int py, int c) {
                return cloud[(static_cast<std::size_t>(py) * cloudWidth_ + px) * 3 + c];
            };
            // Darker towards the corners keeps the eye on the middle of the field.
            const float ddx = (static_cast<float>(x) - cx) / cx,
                        ddy = (static_cast<float>(y) - cy) / cy;
            // Falls from 1 in the middle to 0.65 in the corners. It scales the clouds alone, not
            // the base colour.
            const float vignette = 1.0f - 0.35f * (ddx * ddx + ddy * ddy) / 2.0f;
            float* out = &picture[(static_cast<std::size_t>(y) * width_ + x) * 3];
            const float base[3] = {0.018f, 0.022f, 0.055f};
            for (int c = 0; c < 3; ++c)
                out[c] =
                    base[c] + vignette * mix(mix(at(x0, y0, c), at(x0 + 1, y0, c), tx),
                                             mix(at(x0, y0 + 1, c), at(x0 + 1, y0 + 1, c), tx), ty);
        }
    // Added at full size after the stretch and the vignette, so stars stay sharp and keep their
    // brightness in the corners.
    addStars(phase, picture);
    rgb.resize(static_cast<std::size_t>(width_) * height_);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        std::uint32_t packed = 0;
        for (int c = 0; c < 3; ++c) {
            // A star over a cloud can exceed 1, and without the clamp it would spill into the
            // neighbouring colour's bits. Red is packed first and ends up highest; the top byte
            // stays zero.
            const float v = std::clamp(picture[i * 3 + c], 0.0f, 1.0f);
            packed = packed << 8 | static_cast<std::uint32_t>(v * 255.0f + 0.5f);
        }
        rgb[i] = packed;
    }
}
