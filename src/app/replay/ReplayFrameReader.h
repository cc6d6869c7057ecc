#pragma once

#include <cstdint>
#include <string_view>

#include "app/replay/ByteReader.h"
#include "app/replay/ReplayFrame.h"

// Unpacks what ReplayFrameWriter packed, frame by frame, refusing anything it would not
// have written.
class ReplayFrameReader {
public:
    explicit ReplayFrameReader(std::string_view bytes) : in(bytes) {}
    // The next frame into `frame` (which must be the one the previous call filled); false at
    // the end or at damage, told apart by isDamaged().
    bool next(ReplayFrame& frame);
    bool isDamaged() const { return damaged; }

private:
    bool fail() { return !(damaged = true); }

    ByteReader in;
    std::uint64_t lastPosition = 0;  // unsigned: a hostile step wraps instead of overflowing
    std::uint64_t lastStep = 0;
    int repeats = 0;  // of the last frame, still to come
    bool lastAnalysed = false;
    bool damaged = false;
};
