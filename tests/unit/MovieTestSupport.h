#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/video/movie/MovieWriter.h"

// A tiny test movie: frame i is a flat grey of movieGrey(i), so the frame on
// screen can be told from one pixel.
inline int movieGrey(int frame) { return 30 + 25 * frame; }

inline bool writeGreyMovie(const std::string& path, int frames, int fps, int keyframeInterval,
                           int width = 64, int height = 48) {
    platform::MovieWriter writer;
    platform::MovieWriter::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.fpsNumerator = fps;
    settings.quality = 63;
    settings.keyframeInterval = keyframeInterval;
    if (!writer.open(path, settings)) return false;
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(width) * height);
    for (int i = 0; i < frames; ++i) {
        const auto grey = static_cast<std::uint32_t>(movieGrey(i));
        rgb.assign(rgb.size(), grey << 16 | grey << 8 | grey);
        if (!writer.addFrame(rgb.data())) return false;
    }
    return writer.close();
}

inline std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The length of the Ogg page that starts at `offset`.
inline std::size_t oggPageLength(const std::vector<unsigned char>& bytes, std::size_t offset) {
    const std::size_t segments = bytes[offset + 26];
    std::size_t length = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) length += bytes[offset + 27 + i];
    return length;
}

// One Ogg page holding one whole packet (under 255 * 255 bytes), with its checksum.
inline std::vector<unsigned char> oggPage(std::uint32_t serial, bool firstPage,
                                          const std::vector<unsigned char>& packet) {
    std::vector<unsigned char> page = {'O', 'g', 'g',
                                       'S', 0,   static_cast<unsigned char>(firstPage ? 2 : 0)};
    page.insert(page.end(), 8, 0);  // granule position
    for (int i = 0; i < 4; ++i) page.push_back(static_cast<unsigned char>(serial >> (8 * i)));
    page.insert(page.end(), 8, 0);  // page number and checksum
    std::vector<unsigned char> lacing(packet.size() / 255, 255);
    lacing.push_back(static_cast<unsigned char>(packet.size() % 255));
    page.push_back(static_cast<unsigned char>(lacing.size()));
    page.insert(page.end(), lacing.begin(), lacing.end());
    page.insert(page.end(), packet.begin(), packet.end());
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    return page;
}

// A Theora identification header. Sizes are in 16-pixel macroblocks; pixelFormat 0 is 4:2:0.
inline std::vector<unsigned char> theoraIdentification(int macroblocksWide, int macroblocksHigh,
                                                       int pixelFormat) {
    std::vector<unsigned char> header = {0x80, 't', 'h', 'e', 'o', 'r', 'a', 3, 2, 1};
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            header.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    put(static_cast<std::uint32_t>(macroblocksWide), 2);
    put(static_cast<std::uint32_t>(macroblocksHigh), 2);
    put(static_cast<std::uint32_t>(macroblocksWide) * 16, 3);  // picture the whole frame
    put(static_cast<std::uint32_t>(macroblocksHigh) * 16, 3);
    put(0, 1);
    put(0, 1);
    put(10, 4);  // 10 fps
    put(1, 4);
    put(1, 3);  // square pixels
    put(1, 3);
    put(0, 1);  // colour space
    put(0, 3);  // bit rate
    // Quality 32, keyframe shift 6, pixel format, 3 reserved bits.
    put(32u << 10 | 6u << 5 | static_cast<std::uint32_t>(pixelFormat) << 3, 2);
    return header;
}
