#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A video file with its sound, for sharing a game: H.264 and AAC in an .mp4, VP9 and Opus in
// a .webm, by the name's ending. It is written under a temporary name beside the file and
// renamed to it by finish(), so the name never holds half a video; one destroyed before
// finish() removes its temporary file.
class VideoFile {
public:
    struct Format {
        int width = 0;  // the video's size; even
        int height = 0;
        int framesPerSecond = 60;
        int sampleRate = 0;  // of the sound handed to addSound()
        int channels = 0;    // 1 or 2
    };

    // Whether `path` names a kind of video this writes.
    static bool knowsKindOf(const std::string& path);
    // The file started, or null with `error` saying why.
    static std::unique_ptr<VideoFile> create(const std::string& path, const Format& format,
                                             std::string& error);
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // The next frame: a `width` x `height` picture of 0xAARRGGBB pixels, scaled to fit the
    // video undistorted and centred, with black bars (bilinear, as the window scales), or
    // taken pixel for pixel at the video's own size.
    bool addPicture(const std::uint32_t* argb, int width, int height);
    // The next `frames` sample frames, 16-bit interleaved, at the format's rate and channels.
    bool addSound(const std::int16_t* samples, int frames);
    // Ends both streams and puts the file in place; false with `error` when it cannot.
    bool finish(std::string& error);

    // "H.264 + AAC" or "VP9 + Opus".
    std::string codecs() const;

private:
    struct State;
    explicit VideoFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

}  // namespace platform
