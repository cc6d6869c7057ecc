#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "SoundCursor.h"

class ReplayPlayer;

namespace platform {
class VideoFile;
struct DecodedTrack;
}  // namespace platform

// A played replay as a video: after each frame, the picture the cpu back end drew and the
// frame's 1/60 s of the track from where the game heard it (silence while the track does not
// play), so sound and picture stay aligned to the sample. On a terminal, a progress line on
// stderr while it runs.
class VideoExport {
public:
    // `frames`: about how many frames the run will take, for the progress line. `player`
    // tells where the game analysed the track in each frame.
    VideoExport(std::string path, int width, int height, int frames, const ReplayPlayer& player);
    ~VideoExport();
    VideoExport(const VideoExport&) = delete;
    VideoExport& operator=(const VideoExport&) = delete;

    // After a frame was drawn; false once the video cannot go on (problem() says why).
    bool afterFrame();
    // Puts the finished video in place and says so in one line on stderr; false with
    // problem() set when it cannot. Without a call the unfinished video is removed.
    bool finish();
    const std::string& problem() const { return error; }

private:
    bool start();
    bool addSound();
    void showProgress(bool force);

    std::string path;
    int width, height;
    int expectedFrames;
    std::unique_ptr<platform::VideoFile> file;
    const ReplayPlayer& player;
    std::shared_ptr<const platform::DecodedTrack> track;
    std::optional<SoundCursor> cursor;
    std::int64_t samplesWritten = 0;
    int lastAnalysedFrame = 0;
    int frames = 0;
    std::string error;
    std::chrono::steady_clock::time_point startedAt;
    std::chrono::steady_clock::time_point shownAt;
    bool onTerminal = false;
};
