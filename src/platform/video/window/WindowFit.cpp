/*
 * Shrinks a window that does not fit the work area together with its frame, keeping its
 * proportions. apply() gathers the measurements from SDL and hands them to placement(), which is
 * plain arithmetic and needs no window. A nullopt from placement() leaves the window's size and
 * position as they are.
 */
#include "platform/video/window/WindowFit.h"

#include <SDL.h>

#include <algorithm>
#include <numeric>

namespace platform {

std::optional<WindowFit::Box> WindowFit::placement(Box workArea, Frame frame, int width,
                                                   int height) {
    const int roomWidth = workArea.width - frame.left - frame.right;
    const int roomHeight = workArea.height - frame.top - frame.bottom;
    if (width <= roomWidth && height <= roomHeight) return std::nullopt;
    // Whole steps of the shape's smallest size (4 x 3 for 1280 x 960), so it stays exact.
    const int step = std::gcd(width, height);
    if (step <= 0) return std::nullopt;
    const int unitWidth = width / step;
    const int unitHeight = height / step;
    // The tighter side decides. 1280 x 960 has the unit 4 x 3; room of 1000 x 700 gives min(250,
    // 233) = 233 steps, so the window becomes 932 x 699.
    const int steps = std::min(roomWidth / unitWidth, roomHeight / unitHeight);
    if (steps < 1) return std::nullopt;
    Box box{0, 0, unitWidth * steps, unitHeight * steps};
    // SDL positions the inside of a window, so the frame's left and top widths are added before
    // centring.
    box.x = workArea.x + frame.left + (roomWidth - box.width) / 2;
    box.y = workArea.y + frame.top + (roomHeight - box.height) / 2;
    return box;
}

void WindowFit::apply(SDL_Window* window) {
    if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) return;
    // The window manager's frame extents reach SDL as an event once it has framed the window.
    SDL_PumpEvents();
    Frame frame{0, 0, 0, 0};
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        frame = {0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect area{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0) return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const auto box = placement({area.x, area.y, area.w, area.h}, frame, width, height);
    if (!box) return;
    SDL_SetWindowSize(window, box->width, box->height);
    SDL_SetWindowPosition(window, box->x, box->y);
}

}  // namespace platform
