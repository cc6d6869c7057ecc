#pragma once

#include <optional>

struct SDL_Window;

namespace platform {

// A first window that fits a small screen: when the window and the window manager's frame
// around it do not fit in the work area (the desktop without panels), it takes the largest
// size of its own shape that does, centred there, frame included. Internal to src/platform.
class WindowFit {
public:
    struct Box {
        int x, y, width, height;
        bool operator==(const Box&) const = default;
    };
    struct Frame {
        int top, left, bottom, right;
    };

    // Where the inside of a `width` x `height` window goes in `workArea`; nullopt when it
    // fits as it is (or nothing of its shape would).
    static std::optional<Box> placement(Box workArea, Frame frame, int width, int height);
    // Resizes and moves a window just shown, before its first frame.
    static void apply(SDL_Window* window);
};

}  // namespace platform
