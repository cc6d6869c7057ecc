#pragma once

#include <cstdint>

namespace platform {

// What a drawing back end offers the benchmarks and tools besides drawing: the game itself
// never calls these, so they stay out of RenderBackend.
class MeasuredBackend {
public:
    virtual ~MeasuredBackend() = default;

    // Waits until all drawing so far is done; returns a pixel of it.
    virtual std::uint32_t finish() = 0;
    // Drawing is prepared in full but not carried out: for measuring our own cost.
    virtual void setDiscarding(bool) {}
    // Turned pictures drawn whole, transparent borders included (where they are left out).
    virtual void setDrawingWhole(bool) {}
};

}  // namespace platform
