#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "SoundCursor.h"

namespace {

constexpr int kPerFrame = 735;  // 44.1 kHz at 60 frames a second
constexpr std::int64_t kLength = 100 * kPerFrame;

struct Frame {
    std::int64_t position;  // the driven track position after the frame
    std::optional<std::int64_t> analysed;
    std::optional<std::int64_t> start;  // where the frame's sound must start; nullopt: silence
};

}  // namespace

// Where a video's sound comes from, frame by frame: silence until the track moves, then the
// track without a break; where the game's recorded analysis runs more than three frames away
// from it (a window's late frames), it jumps there; jitter within that leaves it running.
TEST(SoundCursor, FollowsTheTrackAndJumpsOnlyWhereTheGameHeardItElsewhere) {
    const struct {
        const char* what;
        std::int64_t length;
        std::vector<Frame> frames;
    } cases[] = {
        {"recorded headless: the analysis is the track, sample for sample",
         kLength,
         {{0, std::nullopt, std::nullopt},
          {kPerFrame, 0, 0},
          {2 * kPerFrame, kPerFrame, kPerFrame},
          {3 * kPerFrame, 2 * kPerFrame, 2 * kPerFrame}}},
        {"a device's blocks: the analysis a block behind or ahead, the track runs on",
         kLength,
         {{kPerFrame, 0, 0},
          {2 * kPerFrame, 0, kPerFrame},
          {3 * kPerFrame, 3 * 1024, 2 * kPerFrame},
          {4 * kPerFrame, std::nullopt, 3 * kPerFrame}}},
        {"late frames in the window: the game heard the track five frames further on",
         kLength,
         {{kPerFrame, 0, 0},
          {2 * kPerFrame, 6 * kPerFrame, 6 * kPerFrame},
          {3 * kPerFrame, 7 * kPerFrame, 7 * kPerFrame}}},
        {"stopped for the result: silence from there",
         kLength,
         {{kPerFrame, 0, 0}, {kPerFrame, std::nullopt, std::nullopt}}},
        {"a four-frame track looping: just past its start again is no jump",
         4 * kPerFrame,
         {{kPerFrame, 0, 0},
          {2 * kPerFrame, kPerFrame, kPerFrame},
          {3 * kPerFrame, 2 * kPerFrame, 2 * kPerFrame},
          {0, 3 * kPerFrame, 3 * kPerFrame},
          {kPerFrame, 10, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SoundCursor cursor(kPerFrame, c.length);
        int n = 0;
        for (const Frame& frame : c.frames) {
            EXPECT_EQ(cursor.frame(frame.position, frame.analysed, kPerFrame), frame.start)
                << "frame " << n;
            ++n;
        }
    }
}
