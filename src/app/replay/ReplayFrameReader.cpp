/*
 * Rebuilds frames by applying each packed change to the frame the caller passes back in. Key
 * states, joypad bits and the position step carry over from call to call, and damage is final.
 */
#include "app/replay/ReplayFrameReader.h"

#include "app/replay/ReplayFrameCodes.h"

using namespace ReplayFrameCodes;

bool ReplayFrameReader::next(ReplayFrame& frame) {
    if (damaged) return false;
    if (repeats == 0) {
        if (in.atEnd()) return false;
        const int byte = in.u8();
        const int flags = byte & ((1 << kRunShift) - 1);
        // 0x34 has flags 4 (analysed) and 3 repeats: this frame and three more.
        repeats = byte >> kRunShift;
        // Only a frame without changes repeats; a step only changes where a position is.
        if (repeats > 0 && (flags & ~kAnalysed) != 0) return fail();
        if ((flags & kStep) && !(flags & kAnalysed)) return fail();
        if (flags & kKeys) {
            const auto count = in.count(frame.keys.size());
            if (count == 0) return fail();
            int last = -1;
            for (std::uint64_t i = 0; i < count && in.ok(); ++i) {
                const int code = in.u8();
                // Strictly rising codes rule out duplicates, which would flip a key twice.
                if (code <= last) return fail();
                frame.keys[static_cast<std::size_t>(code)] ^= 1;
                last = code;
            }
        }
        if (flags & kPad)
            frame.padBits = static_cast<int>(in.count((1u << ReplayFrame::kPadBits) - 1));
        if (flags & kStep) lastStep += static_cast<std::uint64_t>(in.signedVarint());
        if (!in.ok()) return fail();
        lastAnalysed = (flags & kAnalysed) != 0;
    } else {
        --repeats;
    }
    if (lastAnalysed) {
        // Repeated frames move on as well, each by the same step.
        lastPosition += lastStep;
        frame.position = static_cast<std::int64_t>(lastPosition);
    } else {
        frame.position.reset();
    }
    return true;
}
