#include "platform/video/RenderContext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/video/Graphics.h"

namespace platform {

RenderContext& RenderContext::instance() {
    static RenderContext context;
    return context;
}

bool RenderContext::open(int width, int height, bool headless, const char* title,
                         Uint32 windowFlags) {
    width_ = width;
    height_ = height;
    drawState_ = DrawState{};
    if (!createWindowAndRenderer(headless, title, windowFlags)) {
        if (!headless) {
            close();
            return false;
        }
        std::fprintf(stderr, "Off-screen window unavailable (%s); drawing in software\n",
                     SDL_GetError());
        close();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    }
    if (renderer_)
        backBuffer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, width, height);
    if (!backBuffer_ || SDL_SetRenderTarget(renderer_, backBuffer_) != 0) {
        std::fprintf(stderr, "Cannot create the back buffer: %s\n", SDL_GetError());
        close();
        return false;
    }
    // The stretched copy to the window is the only scaled use of the back buffer.
    SDL_SetTextureScaleMode(backBuffer_, SDL_ScaleModeLinear);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    return true;
}

bool RenderContext::createWindowAndRenderer(bool headless, const char* title, Uint32 flags) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    if (headless) flags |= SDL_WINDOW_HIDDEN;
    // Without a GPU, Mesa's software rasteriser presents to X from worker threads that
    // deadlock now and then inside the swap (seen here in about one run in four), which
    // freezes the game. Rasterising on the calling thread avoids it and still holds 60 fps
    // for our 2-D drawing. Hardware drivers ignore the variable; a user's own setting wins.
    if (!headless) setenv("LP_NUM_THREADS", "0", 0);
    const int centred = SDL_WINDOWPOS_CENTERED;
    window_ = SDL_CreateWindow(title, centred, centred, width_, height_, flags | SDL_WINDOW_OPENGL);
    if (!window_) window_ = SDL_CreateWindow(title, centred, centred, width_, height_, flags);
    if (!window_) return false;

    // Naming a driver turns batching off unless it is asked for again.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const Uint32 rendererFlags = SDL_RENDERER_TARGETTEXTURE;
    renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags | SDL_RENDERER_ACCELERATED);
    if (renderer_) return true;
    std::fprintf(stderr, "No OpenGL renderer (%s); trying the others\n", SDL_GetError());
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags);
    return renderer_ != nullptr;
}

void RenderContext::close() {
    if (backBuffer_) SDL_DestroyTexture(backBuffer_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    backBuffer_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    drawState_ = DrawState{};
}

namespace {
Uint8 clampedParam(int param) { return static_cast<Uint8>(std::clamp(param, 0, 255)); }
}  // namespace

void RenderContext::applyTo(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b) const {
    const bool additive = drawState_.blendMode == BlendAdd;
    const bool partial = drawState_.blendMode != BlendNone;
    SDL_SetTextureBlendMode(texture, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    // Only the alpha carries the strength: SDL's additive mode multiplies by it once.
    SDL_SetTextureAlphaMod(texture, partial ? clampedParam(drawState_.blendParam) : 255);
    SDL_SetTextureColorMod(texture, r, g, b);
}

void RenderContext::applyToDrawColor(Uint8 r, Uint8 g, Uint8 b) const {
    switch (drawState_.blendMode) {
        case BlendAlpha:
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            break;
        case BlendAdd:
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_ADD);
            break;
        default:
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, r, g, b, 255);
            return;
    }
    SDL_SetRenderDrawColor(renderer_, r, g, b, clampedParam(drawState_.blendParam));
}

void RenderContext::useFilter(SDL_Texture* texture, SDL_ScaleMode mode) const {
    SDL_ScaleMode current;
    if (SDL_GetTextureScaleMode(texture, &current) == 0 && current == mode) return;
    SDL_RenderFlush(renderer_);
    SDL_SetTextureScaleMode(texture, mode);
}

}  // namespace platform
