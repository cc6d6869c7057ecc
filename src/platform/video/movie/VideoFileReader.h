#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

// A video file decoded back, as a player would: for checking what VideoFile wrote.
struct VideoFileContents {
    int videoStreams = 0;
    int audioStreams = 0;
    int width = 0;
    int height = 0;
    double framesPerSecond = 0.0;
    double seconds = 0.0;  // the container's duration
    int frames = 0;        // pictures decoded
    // The pictures asked for, by frame number from 0, as 0xAARRGGBB rows.
    std::vector<std::pair<int, std::vector<std::uint32_t>>> pictures;
    int sampleRate = 0;
    std::vector<float> sound;  // all of it, channels mixed to one
};

class VideoFileReader {
public:
    // nullopt with `error` when the file does not decode.
    static std::optional<VideoFileContents> read(const std::string& path,
                                                 const std::set<int>& picturesWanted,
                                                 std::string& error);
};

}  // namespace platform
