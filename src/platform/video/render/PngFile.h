#pragma once

#include <SDL.h>

#include <string>

namespace platform {

// Reads a PNG file for the picture loaders, and only a PNG: the whole file is checked
// against its own chunk layout before the decoder sees it, so a damaged or hostile file
// fails at once instead of sending the decoder past its end, and a header claiming an
// absurd size is refused before anything is allocated for it. Internal to src/platform.
class PngFile {
public:
    static constexpr int kMaxSide = 8192;  // larger than any picture the game could use
    static constexpr long long kMaxFileBytes = 64ll << 20;

    // An ARGB8888 surface (caller frees), or nullptr with `error` set.
    static SDL_Surface* load(const std::string& path, std::string& error);
    // The layout check alone, on a file's bytes: empty when the file may be decoded.
    static std::string checkLayout(const unsigned char* data, std::size_t size);
};

}  // namespace platform
