#include "platform/video/render/TurnedSampler.h"

// Compiled once per instruction set Highway targets; the processor picks at run time.
// Every target gives the same pixels: the same float operations in the same order (none
// fused: -ffp-contract=off, src/CMakeLists.txt), then integer arithmetic.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "TurnedSampler.cpp"  // found through this folder (src/CMakeLists.txt)
#include <hwy/foreach_target.h>                 // must come before highway.h
#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#ifndef KESTRAVA_TURNED_SAMPLER_BOX
#define KESTRAVA_TURNED_SAMPLER_BOX
namespace platform::turned {

// The pixels a sprite may cover, and the mapping back from them to the picture's.
struct Box {
    int left, top, width, height;  // relative to the pixel holding the centre
    float offsetX, offsetY;
    float c, s;  // cosine and sine over the scale
    bool mirror, bilinear;
};

// Columns [begin, end) of one row: those whose centre may lie in the quad, widened by two
// for the rounding of the float mapping, which alone decides.
inline void reach(const Box& box, float dyS, float dyC, float w, float h, int* begin, int* end) {
    double low = -1e9;
    double high = 1e9;
    // u = dx * c + dy * s + w / 2 within [0, w]; v = -dx * s + dy * c + h / 2 within [0, h].
    auto bound = [&](double slope, double at0, double limit) {
        if (std::abs(slope) < 0.01) return;
        double a = (0.0 - at0) / slope;
        double b = (limit - at0) / slope;
        if (a > b) std::swap(a, b);
        low = std::max(low, a);
        high = std::min(high, b);
    };
    bound(box.c, static_cast<double>(dyS) + w / 2, w);
    bound(-static_cast<double>(box.s), static_cast<double>(dyC) + h / 2, h);
    // dx = left + column + 0.5 - offsetX.
    const double shift = box.offsetX - 0.5 - box.left;
    *begin = std::max(0, static_cast<int>(std::floor(std::max(low + shift, -1e6))) - 2);
    *end = std::min(box.width, static_cast<int>(std::ceil(std::min(high + shift, 1e6))) + 3);
}

}  // namespace platform::turned
#endif

HWY_BEFORE_NAMESPACE();
namespace platform {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One texel per lane, outside the picture its nearest edge pixel, as a texture clamped to
// its edge.
template <class DI, class VI>
HWY_INLINE VI texels(DI di, const TurnedSampler::Source& source, VI x, VI y) {
    x = hn::Min(hn::Max(x, hn::Zero(di)), hn::Set(di, source.width - 1));
    y = hn::Min(hn::Max(y, hn::Zero(di)), hn::Set(di, source.height - 1));
    const auto index = hn::Add(hn::Mul(y, hn::Set(di, source.stride)), x);
    const auto pixels =
        hn::GatherIndex(di, reinterpret_cast<const std::int32_t*>(source.pixels), index);
    return source.opaque ? hn::Or(pixels, hn::Set(di, static_cast<std::int32_t>(0xFF000000u)))
                         : pixels;
}

// One channel of the four corners weighted, back in its place. At most 255 * 65536 before
// the shift: no lane overflows.
template <int kShift, class DI, class VI>
HWY_INLINE VI channel(DI di, const VI (&corners)[4], const VI (&weights)[4]) {
    auto sum = hn::Set(di, 32768);
    for (int i = 0; i < 4; ++i)
        sum = hn::Add(sum, hn::Mul(hn::And(hn::ShiftRight<kShift>(corners[i]), hn::Set(di, 0xFF)),
                                   weights[i]));
    return hn::ShiftLeft<kShift>(hn::ShiftRight<16>(sum));
}

// The four texels around (x, y), weighted by distance in steps of 1/256, as a GPU does.
template <class DF, class DI, class VF>
HWY_INLINE hn::Vec<DI> bilinear(DF df, DI di, const TurnedSampler::Source& source, VF x, VF y) {
    const auto left = hn::Floor(x);
    const auto top = hn::Floor(y);
    const auto steps = hn::Set(df, 256.0f);
    const auto half = hn::Set(df, 0.5f);
    const auto wx = hn::ConvertTo(di, hn::Add(hn::Mul(hn::Sub(x, left), steps), half));
    const auto wy = hn::ConvertTo(di, hn::Add(hn::Mul(hn::Sub(y, top), steps), half));
    const auto ix = hn::ConvertTo(di, left);
    const auto iy = hn::ConvertTo(di, top);
    const auto one = hn::Set(di, 1);
    const auto whole = hn::Set(di, 256);
    const hn::Vec<DI> corners[4] = {texels(di, source, ix, iy),
                                    texels(di, source, hn::Add(ix, one), iy),
                                    texels(di, source, ix, hn::Add(iy, one)),
                                    texels(di, source, hn::Add(ix, one), hn::Add(iy, one))};
    const hn::Vec<DI> weights[4] = {hn::Mul(hn::Sub(whole, wx), hn::Sub(whole, wy)),
                                    hn::Mul(wx, hn::Sub(whole, wy)),
                                    hn::Mul(hn::Sub(whole, wx), wy), hn::Mul(wx, wy)};
    return hn::Or(hn::Or(channel<0>(di, corners, weights), channel<8>(di, corners, weights)),
                  hn::Or(channel<16>(di, corners, weights), channel<24>(di, corners, weights)));
}

// Samples the box into `pixels` (rows `stride` apart, zero where nothing shows; each row
// may be written up to a vector's lanes past the box's width).
void sampleBox(const TurnedSampler::Source& source, const turned::Box& box, std::uint32_t* pixels,
               int stride) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const int lanes = static_cast<int>(hn::Lanes(df));
    const auto w = static_cast<float>(source.width);
    const auto h = static_cast<float>(source.height);
    const auto vw = hn::Set(df, w);
    const auto vh = hn::Set(df, h);
    const auto halfW = hn::Set(df, w / 2);
    const auto halfH = hn::Set(df, h / 2);
    const auto c = hn::Set(df, box.c);
    const auto s = hn::Set(df, box.s);
    const auto half = hn::Set(df, 0.5f);
    const auto zero = hn::Zero(df);
    const auto offsetX = hn::Set(df, box.offsetX);
    const auto iota = hn::Iota(di, 0);
    for (int row = 0; row < box.height; ++row) {
        const float dy = static_cast<float>(box.top + row) + 0.5f - box.offsetY;
        const float dyS = dy * box.s;
        const float dyC = dy * box.c;
        int begin = 0;
        int end = 0;
        turned::reach(box, dyS, dyC, w, h, &begin, &end);
        std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
        for (int column = begin; column < end; column += lanes) {
            const auto dx = hn::Sub(
                hn::Add(hn::ConvertTo(df, hn::Add(iota, hn::Set(di, box.left + column))), half),
                offsetX);
            auto u = hn::Add(hn::Add(hn::Mul(dx, c), hn::Set(df, dyS)), halfW);
            const auto v = hn::Add(hn::Sub(hn::Set(df, dyC), hn::Mul(dx, s)), halfH);
            if (box.mirror) u = hn::Sub(vw, u);
            const auto inside = hn::And(hn::And(hn::Ge(u, zero), hn::Ge(v, zero)),
                                        hn::And(hn::Lt(u, vw), hn::Lt(v, vh)));
            if (hn::AllFalse(df, inside)) continue;
            const auto sampled =
                box.bilinear ? bilinear(df, di, source, hn::Sub(u, half), hn::Sub(v, half))
                             : texels(di, source, hn::ConvertTo(di, u), hn::ConvertTo(di, v));
            hn::StoreU(hn::IfThenElseZero(hn::RebindMask(di, inside), sampled), di,
                       reinterpret_cast<std::int32_t*>(line + column));
        }
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace platform
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace platform {

HWY_EXPORT(sampleBox);

namespace {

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
    turned::Box box{};
    box.left = static_cast<int>(std::floor(placement.offsetX - reachX)) - 1;
    box.top = static_cast<int>(std::floor(placement.offsetY - reachY)) - 1;
    box.width = static_cast<int>(std::ceil(placement.offsetX + reachX)) + 1 - box.left;
    box.height = static_cast<int>(std::ceil(placement.offsetY + reachY)) + 1 - box.top;
    box.offsetX = placement.offsetX;
    box.offsetY = placement.offsetY;
    // From screen offsets to the picture's pixels: turned back, scaled back.
    box.c = static_cast<float>(cosine / placement.scale);
    box.s = static_cast<float>(sine / placement.scale);
    box.mirror = placement.mirror;
    box.bilinear = placement.bilinear;

    // Sampled into a buffer kept between calls (a burst of new bullets samples hundreds),
    // each row with room for a vector past its end.
    static thread_local std::vector<std::uint32_t> scratch;
    const int stride = box.width + static_cast<int>(HWY_MAX_BYTES / sizeof(std::uint32_t));
    scratch.assign(static_cast<std::size_t>(stride) * box.height, 0);
    HWY_DYNAMIC_DISPATCH(sampleBox)(source, box, scratch.data(), stride);

    // Trimmed to what shows.
    int shownLeft = box.width, shownTop = box.height, shownRight = -1, shownBottom = -1;
    for (int row = 0; row < box.height; ++row) {
        const std::uint32_t* line = scratch.data() + static_cast<std::ptrdiff_t>(row) * stride;
        int first = 0;
        int last = box.width - 1;
        while (first <= last && line[first] == 0) ++first;
        if (first > last) continue;
        while (line[last] == 0) --last;
        shownLeft = std::min(shownLeft, first);
        shownRight = std::max(shownRight, last);
        shownTop = std::min(shownTop, row);
        shownBottom = row;
    }
    Sprite sprite;
    if (shownRight < 0) return sprite;
    sprite.left = box.left + shownLeft;
    sprite.top = box.top + shownTop;
    sprite.width = shownRight - shownLeft + 1;
    sprite.height = shownBottom - shownTop + 1;
    sprite.pixels.resize(static_cast<std::size_t>(sprite.width) * sprite.height);
    for (int row = 0; row < sprite.height; ++row)
        std::copy_n(
            scratch.begin() + static_cast<std::ptrdiff_t>(shownTop + row) * stride + shownLeft,
            sprite.width, sprite.pixels.begin() + static_cast<std::ptrdiff_t>(row) * sprite.width);
    return sprite;
}

}  // namespace platform
#endif  // HWY_ONCE
