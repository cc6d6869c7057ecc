#pragma once

#include <cstdint>

namespace platform {

// A straight-alpha 0xAARRGGBB pixel with its colour multiplied by its alpha, as the
// back ends blend and filter pictures: a transparent pixel then adds no colour of its own
// to its neighbours, so filtered edges show no dark fringe.
inline std::uint32_t premultiplied(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    if (a == 0xFF) return argb;
    auto times = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | times((argb >> 16) & 0xFF) << 16 | times((argb >> 8) & 0xFF) << 8 |
           times(argb & 0xFF);
}

// A width x height block of pixels, premultiplied from `from` into `to`.
inline void premultiplyRows(const std::uint8_t* from, int fromPitch, std::uint8_t* to, int toPitch,
                            int width, int height) {
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(from + y * fromPitch);
        auto* out = reinterpret_cast<std::uint32_t*>(to + y * toPitch);
        for (int x = 0; x < width; ++x) out[x] = premultiplied(in[x]);
    }
}

}  // namespace platform
