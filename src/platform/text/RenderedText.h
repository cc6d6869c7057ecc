#pragma once

#include <SDL.h>

#include <memory>

#include "platform/video/render/ImageStore.h"

namespace platform {

// A text rendered once: white glyphs whose alpha is their coverage, coloured when drawn,
// and the 1-pixel outline when asked for. Internal to src/platform.
struct RenderedText {
    std::shared_ptr<ImageStore::Picture> glyphs;
    SDL_Rect glyphArea{0, 0, 0, 0};  // where they lie in their picture
    std::shared_ptr<ImageStore::Picture> edge;
    SDL_Rect edgeArea{0, 0, 0, 0};
};

}  // namespace platform
