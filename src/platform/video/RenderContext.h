#pragma once

#include <SDL.h>

#include "platform/video/SpriteBatch.h"

namespace platform {

// Blend and filter settings that every drawing call follows.
struct DrawState {
    int blendMode = 0;  // BlendMode
    int blendParam = 255;
    int filter = 0;  // DrawFilter
};

// The SDL window and renderer shared by the platform's drawing code. Drawing goes
// straight to the window: the renderer's logical size maps the width x height
// picture onto it, undistorted and centred, with black bars where the window's
// shape differs. Internal to src/platform.
class RenderContext {
public:
    static RenderContext& instance();

    // windowWidth/windowHeight: the window's first size (the picture's when 0).
    // Without fitToWindow the picture keeps its size at the window's top-left corner.
    bool open(int width, int height, int windowWidth, int windowHeight, bool fitToWindow,
              bool headless, const char* title, Uint32 windowFlags);
    void close();
    bool isOpen() const { return renderer_ != nullptr; }

    SDL_Window* window() const { return window_; }
    // The renderer, with every queued sprite handed to it first: whoever draws through
    // it directly then draws after them.
    SDL_Renderer* renderer() const {
        if (!sprites_.empty()) flushSprites();
        return renderer_;
    }
    SpriteBatch& sprites() { return sprites_; }
    void flushSprites() const;
    int width() const { return width_; }
    int height() const { return height_; }

    // Where the picture lies in the window, in window pixels.
    struct Placement {
        float x, y;  // top-left corner
        float scaleX, scaleY;
    };
    Placement placement() const;

    DrawState& drawState() { return drawState_; }
    // How a picture in `texture` draws under the draw state.
    SpriteBatch::Look lookFor(SDL_Texture* texture, bool opaque) const;
    // Blend mode, opacity and colour for a texture about to be drawn under the draw state.
    // An opaque picture drawn in full needs no blending: it is copied, which is faster
    // and gives the same pixels.
    void applyTo(SDL_Texture* texture, Uint8 r = 255, Uint8 g = 255, Uint8 b = 255,
                 bool opaque = false) const;
    // The same for fillRect's draw colour.
    void applyToDrawColor(Uint8 r, Uint8 g, Uint8 b) const;
    // Sets a texture's filter, flushing queued drawing first: SDL applies the
    // filter to the texture at once, which would also change queued draws.
    void useFilter(SDL_Texture* texture, SDL_ScaleMode mode) const;

private:
    bool createWindowAndRenderer(int windowWidth, int windowHeight, bool headless,
                                 const char* title, Uint32 flags);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // headless software fallback draws here
    SDL_Renderer* renderer_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    DrawState drawState_;
    mutable SpriteBatch sprites_;
};

}  // namespace platform
