#pragma once

#include <cstddef>

namespace platform {

// What the drawing keeps besides the pictures, for benchmarks and tools.
class DrawingStats {
public:
    // The cpu back end's turned copies of pictures (TurnedSprites): how many, and their
    // bytes; 0 on the other back ends.
    static std::size_t turnedCopies();
    static std::size_t turnedCopyBytes();
};

}  // namespace platform
