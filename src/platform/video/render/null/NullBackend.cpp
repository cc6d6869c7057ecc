/*
 * Creates the window with the requested flags, adding the hidden one when headless, and destroys
 * it at the end; a failed open() leaves window_ null.
 */
#include "platform/video/render/null/NullBackend.h"

namespace platform {

NullBackend::~NullBackend() {
    if (window_) SDL_DestroyWindow(window_);
}

bool NullBackend::open(const WindowRequest& request) {
    const Uint32 flags = request.flags | (request.headless ? SDL_WINDOW_HIDDEN : 0);
    window_ = SDL_CreateWindow(request.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               request.windowWidth, request.windowHeight, flags);
    return window_ != nullptr;
}

}  // namespace platform
