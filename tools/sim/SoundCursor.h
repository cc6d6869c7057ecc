#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

// Where a video's sound takes the track from, frame by frame. The track runs on without a
// break while it plays; a replay recorded in the window heard it where its audio device said,
// which jitters by the device's blocks and drifts when frames came late, so where the game's
// analysis is further than kSnapFrames frames from the running track, the track jumps there.
// Recorded headless, the two are the same sample in every frame.
class SoundCursor {
public:
    static constexpr int kSnapFrames = 3;

    // `trackFrames`: the track's length; it loops, and positions are within it.
    SoundCursor(int samplesPerFrame, std::int64_t trackFrames)
        : samplesPerFrame(samplesPerFrame), trackFrames(trackFrames > 0 ? trackFrames : 1) {}

    // After a frame: the track's position once it ran (it moved: the track plays) and the one
    // the game analysed in it, if it did. The frame's sound starts at the track frame given,
    // or is silence (nullopt); `length` is how many samples the frame takes.
    std::optional<std::int64_t> frame(std::int64_t position, std::optional<std::int64_t> analysed,
                                      int length) {
        const bool playing = position >= 0 && position != last;
        if (position >= 0) last = position;
        if (!playing) {
            cursor = last;
            return std::nullopt;
        }
        if (analysed) {
            // The distance either way round the loop.
            const std::int64_t ahead =
                ((*analysed - cursor) % trackFrames + trackFrames) % trackFrames;
            if (std::min(ahead, trackFrames - ahead) > std::int64_t{kSnapFrames} * samplesPerFrame)
                cursor = *analysed;
        }
        const std::int64_t start = cursor;
        cursor = (cursor + length) % trackFrames;
        return start;
    }

private:
    int samplesPerFrame;
    std::int64_t trackFrames;
    std::int64_t last = 0;
    std::int64_t cursor = 0;
};
