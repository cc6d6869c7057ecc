#include "platform/video/render/cpu/SpanBlend.h"

// Compiled once per instruction set Highway targets; the processor picks at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "SpanBlend.cpp"  // found through this folder (src/CMakeLists.txt)
#include <hwy/cache_control.h>
#include <hwy/foreach_target.h>  // must come before highway.h
#include <hwy/highway.h>
#include <hwy/targets.h>

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace platform {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// pixman's rounding: x * a / 255 as (t + (t >> 8)) >> 8 with t = x * a + 128, then a
// saturating add of the source.
inline std::uint32_t overPixel(std::uint32_t source, std::uint32_t destination) {
    const std::uint32_t keep = 255 - (source >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t t = ((destination >> shift) & 0xFF) * keep + 128;
        const std::uint32_t sum = ((t + (t >> 8)) >> 8) + ((source >> shift) & 0xFF);
        out |= std::min<std::uint32_t>(sum, 255) << shift;
    }
    return out;
}

inline std::uint32_t addPixel(std::uint32_t source, std::uint32_t destination) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sum = ((destination >> shift) & 0xFF) + ((source >> shift) & 0xFF);
        out |= std::min<std::uint32_t>(sum, 255) << shift;
    }
    return out;
}

#if HWY_TARGET != HWY_SCALAR
// overPixel on a vector of pixels: the even and the odd bytes each scaled in 16 bits.
template <class D, class V>
HWY_INLINE V overVector(D d32, V source, V destination) {
    const hn::Repartition<std::uint16_t, D> d16;
    const hn::Repartition<std::uint8_t, D> d8;
    const auto keep =
        hn::BitCast(d16, hn::Xor(hn::Mul(hn::ShiftRight<24>(source), hn::Set(d32, 0x00010001u)),
                                 hn::Set(d32, 0x00FF00FFu)));
    const auto bytes = hn::BitCast(d16, destination);
    const auto half = hn::Set(d16, 0x0080);
    const auto by257 = hn::Set(d16, 0x0101);
    const auto even =
        hn::MulHigh(hn::Add(hn::Mul(hn::And(bytes, hn::Set(d16, 0x00FF)), keep), half), by257);
    const auto odd = hn::MulHigh(hn::Add(hn::Mul(hn::ShiftRight<8>(bytes), keep), half), by257);
    const auto kept = hn::BitCast(d8, hn::Or(even, hn::ShiftLeft<8>(odd)));
    return hn::BitCast(d32, hn::SaturatedAdd(kept, hn::BitCast(d8, source)));
}

template <bool kAdd, class D, class V>
HWY_INLINE V blendVector(D d32, V source, V destination) {
    const hn::Repartition<std::uint8_t, D> d8;
    if (kAdd)
        return hn::BitCast(d32,
                           hn::SaturatedAdd(hn::BitCast(d8, destination), hn::BitCast(d8, source)));
    return overVector(d32, source, destination);
}

// Whole vectors of `count` pixels from `done` on; returns how far it got. Vectors with
// nothing to add are skipped, opaque ones copied.
template <bool kAdd, class D>
HWY_INLINE int blendVectors(D d32, const std::uint32_t* source, std::uint32_t* destination,
                            int done, int count) {
    const int lanes = static_cast<int>(hn::Lanes(d32));
    const auto alpha = hn::Set(d32, 0xFF000000u);
    for (; done + lanes <= count; done += lanes) {
        const auto from = hn::LoadU(d32, source + done);
        if (hn::AllTrue(d32, hn::Eq(from, hn::Zero(d32)))) continue;
        if (!kAdd && hn::AllTrue(d32, hn::Eq(hn::And(from, alpha), alpha))) {
            hn::StoreU(from, d32, destination + done);
            continue;
        }
        hn::StoreU(blendVector<kAdd>(d32, from, hn::LoadU(d32, destination + done)), d32,
                   destination + done);
    }
    return done;
}
#endif

template <bool kAdd>
void blendRun(const std::uint32_t* source, std::uint32_t* destination, int count) {
    int done = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<std::uint32_t> d32;
    done = blendVectors<kAdd>(d32, source, destination, done, count);
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
    // The rest in one vector: these loads and stores leave the lanes past the end alone
    // (on older instruction sets they would touch them).
    if (done < count) {
        const auto within = hn::FirstN(d32, static_cast<std::size_t>(count - done));
        const auto from = hn::MaskedLoad(within, d32, source + done);
        const auto onto = hn::MaskedLoad(within, d32, destination + done);
        hn::BlendedStore(blendVector<kAdd>(d32, from, onto), within, d32, destination + done);
        return;
    }
#endif
#endif
    for (; done < count; ++done)
        destination[done] = kAdd ? addPixel(source[done], destination[done])
                                 : overPixel(source[done], destination[done]);
}

template <bool kAdd>
void blendRows(const SpanBlend::Picture& picture, int x, int y, const SpanBlend::Frame& frame) {
    // The picture's rows and columns that land on the frame.
    const int firstRow = std::max(0, -y);
    const int endRow = std::min(picture.height, frame.height - y);
    const int left = std::max(0, -x);
    const int right = std::min(picture.width, frame.width - x);
    if (firstRow >= endRow || left >= right) return;
    auto clipped = [&](int row, int* begin, int* end) {
        *begin = std::max<int>(picture.spans[2 * row], left);
        *end = std::min<int>(picture.spans[2 * row + 1], right);
        return *begin < *end;
    };
    // The frame's pixel under the picture's (column, row), which lies on the frame.
    auto onFrame = [&](int column, int row) {
        return frame.pixels + static_cast<std::ptrdiff_t>(y + row) * frame.stride + (x + column);
    };
    for (int row = firstRow; row < endRow; ++row) {
        // Each row lies a page or more from the last: ask for one two rows on early.
        int begin = 0;
        int end = 0;
        if (row + 2 < endRow && clipped(row + 2, &begin, &end)) {
            hwy::Prefetch(onFrame(begin, row + 2));
            hwy::Prefetch(onFrame(end - 1, row + 2));
        }
        if (!clipped(row, &begin, &end)) continue;
        blendRun<kAdd>(picture.pixels + static_cast<std::ptrdiff_t>(row) * picture.stride + begin,
                       onFrame(begin, row), end - begin);
    }
}

void blendSpans(int add, const SpanBlend::Picture& picture, int x, int y,
                const SpanBlend::Frame& frame) {
    if (add)
        blendRows<true>(picture, x, y, frame);
    else
        blendRows<false>(picture, x, y, frame);
}

}  // namespace HWY_NAMESPACE
}  // namespace platform
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace platform {

HWY_EXPORT(blendSpans);

void SpanBlend::measure(const std::uint32_t* pixels, int stride, int width, int height,
                        std::vector<std::uint16_t>& spans) {
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
        int begin = 0;
        int end = width;
        while (begin < end && line[begin] == 0) ++begin;
        while (end > begin && line[end - 1] == 0) --end;
        spans.push_back(static_cast<std::uint16_t>(begin));
        spans.push_back(static_cast<std::uint16_t>(end));
    }
}

void SpanBlend::blend(Op op, const Picture& picture, int x, int y, const Frame& frame) {
    HWY_DYNAMIC_DISPATCH(blendSpans)(op == Op::Add ? 1 : 0, picture, x, y, frame);
}

std::vector<std::string> SpanBlend::instructionSets() {
    std::vector<std::string> names;
    for (std::int64_t target : hwy::SupportedAndGeneratedTargets())
        names.emplace_back(hwy::TargetName(target));
    return names;
}

void SpanBlend::choose(const std::string& name) {
    std::int64_t chosen = 0;
    for (std::int64_t target : hwy::SupportedAndGeneratedTargets())
        if (name == hwy::TargetName(target)) chosen = target;
    hwy::SetSupportedTargetsForTest(chosen);
}

}  // namespace platform
#endif  // HWY_ONCE
