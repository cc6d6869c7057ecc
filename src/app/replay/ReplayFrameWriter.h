#pragma once

#include <cstdint>
#include <string>

#include "app/replay/ByteWriter.h"
#include "app/replay/ReplayFrame.h"

// Packs frames one after the other, each as its change from the frame before: one byte of
// flags, the keys that went down or up, the joypad bits if they changed, and the position's
// step if it differs from the step before. A run of frames with no change at all shares one
// byte between up to sixteen of them.
class ReplayFrameWriter {
public:
    void add(const ReplayFrame& frame);
    // The packed frames; no frame may be added after.
    std::string finish();
    int count() const { return frames; }

private:
    void flushRun();

    ByteWriter out;
    ReplayFrame previous;
    std::int64_t lastPosition = 0;
    std::int64_t lastStep = 0;
    int runFlags = -1;  // flags of the frame that may still be repeated; -1: none
    int runLength = 0;
    int frames = 0;
};
