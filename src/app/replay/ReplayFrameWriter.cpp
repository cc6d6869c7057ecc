/*
 * Packs each frame as its difference from `previous`, which is updated in step with what the
 * reader will hold. Frames without changes are held back as a run, so finish() must be called to
 * get the last one out.
 */
#include "app/replay/ReplayFrameWriter.h"

#include <vector>

#include "app/replay/ReplayFrameCodes.h"

using namespace ReplayFrameCodes;

void ReplayFrameWriter::add(const ReplayFrame& frame) {
    std::vector<std::uint8_t> changed;
    for (std::size_t code = 0; code < frame.keys.size(); ++code)
        if ((frame.keys[code] != 0) != (previous.keys[code] != 0))
            changed.push_back(static_cast<std::uint8_t>(code));
    const int pad = frame.padBits & ((1 << ReplayFrame::kPadBits) - 1);
    int flags = 0;
    if (!changed.empty()) flags |= kKeys;
    if (pad != previous.padBits) flags |= kPad;
    std::uint64_t stepChange = 0;
    if (frame.position) {
        flags |= kAnalysed;
        // Unsigned, as the reader adds them up: any positions round-trip without overflow.
        const std::uint64_t step = static_cast<std::uint64_t>(*frame.position) - lastPosition;
        // Positions 800, 1600, 2400 give steps of 800 each: only the first frame stores a step
        // change, and the other two can share a run.
        stepChange = step - lastStep;
        if (stepChange != 0) flags |= kStep;
        lastPosition = static_cast<std::uint64_t>(*frame.position);
        lastStep = step;
    }
    ++frames;
    for (std::uint8_t code : changed) previous.keys[code] = previous.keys[code] ? 0 : 1;
    previous.padBits = pad;

    const bool unchanged = (flags & ~kAnalysed) == 0;
    if (unchanged && flags == runFlags && runLength < kMaxRun) {
        ++runLength;
        return;
    }
    // The waiting run is older than this frame, so its byte has to go out first.
    flushRun();
    if (unchanged) {
        runFlags = flags;
        // Counts the repeats after the first frame, so a full run of 15 stands for 16 frames.
        runLength = 0;
        return;
    }
    out.u8(static_cast<std::uint8_t>(flags));
    if (flags & kKeys) {
        out.varint(changed.size());
        for (std::uint8_t code : changed) out.u8(code);
    }
    if (flags & kPad) out.varint(static_cast<std::uint64_t>(pad));
    if (flags & kStep) out.signedVarint(static_cast<std::int64_t>(stepChange));
}

void ReplayFrameWriter::flushRun() {
    if (runFlags < 0) return;
    out.u8(static_cast<std::uint8_t>(runFlags | runLength << kRunShift));
    runFlags = -1;
}

std::string ReplayFrameWriter::finish() {
    flushRun();
    return out.take();
}
