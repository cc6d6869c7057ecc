// Prints what a replay holds frame by frame, for the end-to-end tests to compare with what
// they saw: the track position the analysis used and the keys that were down.
//   replay_frames FILE
// stdout: "FRAME POSITION KEY..." per frame, counted from 1; POSITION is "-" in a frame
// without an analysis, KEY the codes of the keys down.
#include <cstdio>
#include <string>

#include "app/replay/Replay.h"
#include "app/replay/ReplayFrame.h"
#include "app/replay/ReplayFrameReader.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: replay_frames FILE\n");
        return 2;
    }
    std::string reason;
    const auto replay = Replay::load(argv[1], reason);
    if (!replay) {
        std::fprintf(stderr, "replay_frames: %s\n", reason.c_str());
        return 1;
    }
    ReplayFrameReader reader(replay->frames);
    ReplayFrame frame;
    int count = 0;
    while (reader.next(frame)) {
        std::string line = std::to_string(++count) + ' ' +
                           (frame.position ? std::to_string(*frame.position) : std::string("-"));
        for (std::size_t key = 0; key < frame.keys.size(); ++key)
            if (frame.keys[key]) line += ' ' + std::to_string(key);
        std::puts(line.c_str());
    }
    if (reader.isDamaged() || count != replay->frameCount) {
        std::fprintf(stderr, "replay_frames: the frames are damaged\n");
        return 1;
    }
    return 0;
}
