#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Writes an Ogg Theora movie (4:2:0) frame by frame; for the movie generator and tests.
// The same frames and settings always give the same bytes.
class MovieWriter {
public:
    struct Settings {
        int width = 0;
        int height = 0;
        int fpsNumerator = 30;
        int fpsDenominator = 1;
        int quality = 32;           // 0 (smallest) to 63 (best)
        int keyframeInterval = 64;  // at most this many frames between keyframes
    };

    MovieWriter();
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    bool open(const std::string& path, const Settings& settings);
    // One frame of width x height pixels as 0x00RRGGBB, row by row.
    bool addFrame(const std::uint32_t* rgb);
    // Writes the last frame and closes the file; false if anything failed on the way.
    bool close();

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};

}  // namespace platform
