#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform {

// Where the cpu back end composes its frame and how the window shows it. When the window
// is the picture's size, the frame is composed straight into SDL's window surface (a
// shared-memory image of the X server's, not a texture: SDL_HINT_FRAMEBUFFER_ACCELERATION
// is 0) and shown with one copy; otherwise it is composed apart and scaled into the
// window, undistorted and centred with black bars, filtered bilinearly. Internal to the
// cpu back end.
class WindowFrame {
public:
    struct Target {
        std::uint32_t* pixels;
        int pitch;  // bytes
        // The same pixels as last time, untouched since: they still show the last frame.
        bool kept;
    };

    WindowFrame(SDL_Window* window, int width, int height, bool fitToWindow);
    ~WindowFrame();
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    // Where this frame is composed, chosen anew as the window's size may have changed.
    Target begin();
    // Shows the frame in the window.
    void show();
    // Everything the window would show, bars included.
    bool readWindow(std::vector<std::uint32_t>& argb, int* width, int* height);

private:
    struct Placed {
        int x, y, w, h;  // the picture in the window
    };
    Placed placement(int windowWidth, int windowHeight) const;
    // Puts the frame into the window surface; false without one.
    bool compose();
    // Counts what may give the window new pixels (a new size, full screen, a restore).
    static int onEvent(void* frame, SDL_Event* event);

    SDL_Window* window_;
    int width_;
    int height_;
    bool fitToWindow_;
    SDL_Surface* surface_ = nullptr;  // the window's, as of begin()
    std::vector<std::uint32_t> own_;  // the frame, when it cannot be the window's own pixels
    Target target_{nullptr, 0, false};
    int changes_ = 0;  // window events since the start
    int changesAtTarget_ = -1;
};

}  // namespace platform
