/*
 * Opens an SDL window, hidden when the spec is headless, and destroys it with the object; open()
 * returns false if SDL makes none.
 */
#include "platform/video/null/NullBackend.h"

namespace platform {

NullBackend::~NullBackend() {
    if (window_) SDL_DestroyWindow(window_);
}

bool NullBackend::open(const WindowSpec& spec) {
    const Uint32 flags = spec.flags | (spec.headless ? SDL_WINDOW_HIDDEN : 0);
    window_ = SDL_CreateWindow(spec.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               spec.windowWidth, spec.windowHeight, flags);
    return window_ != nullptr;
}

}  // namespace platform
