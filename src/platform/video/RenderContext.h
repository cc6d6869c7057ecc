#pragma once

#include <SDL.h>

namespace platform {

// Blend and filter settings that every drawing call follows.
struct DrawState {
    int blendMode = 0;  // BlendMode
    int blendParam = 255;
    int filter = 0;  // DrawFilter
};

// The SDL window, renderer and back buffer shared by the platform's drawing code.
// Internal to src/platform.
class RenderContext {
public:
    static RenderContext& instance();

    bool open(int width, int height, bool headless, const char* title, Uint32 windowFlags);
    void close();
    bool isOpen() const { return renderer_ != nullptr; }

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Texture* backBuffer() const { return backBuffer_; }
    int width() const { return width_; }
    int height() const { return height_; }

    DrawState& drawState() { return drawState_; }
    // Blend mode, opacity and colour for a texture about to be drawn under the draw state.
    void applyTo(SDL_Texture* texture, Uint8 r = 255, Uint8 g = 255, Uint8 b = 255) const;
    // The same for fillRect's draw colour.
    void applyToDrawColor(Uint8 r, Uint8 g, Uint8 b) const;
    // Sets a texture's filter, flushing queued drawing first: SDL applies the
    // filter to the texture at once, which would also change queued draws.
    void useFilter(SDL_Texture* texture, SDL_ScaleMode mode) const;

private:
    bool createWindowAndRenderer(bool headless, const char* title, Uint32 flags);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // headless software fallback draws here
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* backBuffer_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    DrawState drawState_;
};

}  // namespace platform
