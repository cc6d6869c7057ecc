/*
 * Opens one SDL window with one renderer and turns the current draw state into SDL blend, opacity
 * and filter settings. open() tries a window first and, when headless, falls back to a software
 * renderer over a plain surface. Sprites wait in a shared batch, and fetching the renderer through
 * renderer() flushes them, so direct drawing lands on top. close() frees it all and must come
 * before another open(), which overwrites the pointers.
 */
#include "platform/video/RenderContext.h"

#include <algorithm>
#include <cstdio>

#include "platform/video/Graphics.h"

namespace platform {

RenderContext& RenderContext::instance() {
    static RenderContext context;
    return context;
}

bool RenderContext::open(int width, int height, int windowWidth, int windowHeight, bool fitToWindow,
                         bool headless, const char* title, Uint32 windowFlags) {
    width_ = width;
    height_ = height;
    // One missing side drops both: 800 x 0 opens at the picture's own size.
    if (windowWidth <= 0 || windowHeight <= 0) {
        windowWidth = width;
        windowHeight = height;
    }
    drawState_ = DrawState{};
    if (!createWindowAndRenderer(windowWidth, windowHeight, headless, title, windowFlags)) {
        if (!headless) {
            close();
            return false;
        }
        // Printed before close(), whose SDL calls could replace the error text.
        std::fprintf(stderr, "Off-screen window unavailable (%s); drawing in software\n",
                     SDL_GetError());
        close();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, windowWidth, windowHeight, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    }
    // The whole picture is drawn at window resolution: no full-screen copy per frame.
    if (!renderer_ || (fitToWindow && SDL_RenderSetLogicalSize(renderer_, width, height) != 0)) {
        std::fprintf(stderr, "Cannot draw to the window: %s\n", SDL_GetError());
        close();
        return false;
    }
    // Starts from a plain black picture, with no blending left to mix it with old contents.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    return true;
}

bool RenderContext::createWindowAndRenderer(int windowWidth, int windowHeight, bool headless,
                                            const char* title, Uint32 flags) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    if (headless) flags |= SDL_WINDOW_HIDDEN;
    const int centred = SDL_WINDOWPOS_CENTERED;
    // SDL's OpenGL renderer wants a window made for OpenGL and would otherwise recreate it; where
    // that kind cannot be had, a plain window still serves the other drivers.
    window_ = SDL_CreateWindow(title, centred, centred, windowWidth, windowHeight,
                               flags | SDL_WINDOW_OPENGL);
    if (!window_)
        window_ = SDL_CreateWindow(title, centred, centred, windowWidth, windowHeight, flags);
    if (!window_) return false;

    // Naming a driver turns batching off unless it is asked for again.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const Uint32 rendererFlags = SDL_RENDERER_TARGETTEXTURE;
    renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags | SDL_RENDERER_ACCELERATED);
    if (renderer_) return true;
    std::fprintf(stderr, "No OpenGL renderer (%s); trying the others\n", SDL_GetError());
    // The hint would hold SDL to OpenGL again. The retry also drops the accelerated flag, so a
    // software renderer will do; on failure the window stays for the caller's close().
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags);
    return renderer_ != nullptr;
}

// Uses renderer_ itself: renderer() calls this method while sprites are queued and would recurse.
void RenderContext::flushSprites() const {
    if (sprites_.flush(renderer_) != 0)
        std::fprintf(stderr, "Cannot draw sprites: %s\n", SDL_GetError());
}

// Queued sprites are dropped, not drawn, as they refer to textures that die with the renderer. The
// renderer goes before the window or surface it draws into. Cleared pointers make a second call
// harmless.
void RenderContext::close() {
    sprites_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    drawState_ = DrawState{};
}

namespace {
// A bare cast would wrap 300 to 44; this gives 255, and -5 gives 0.
Uint8 clampedParam(int param) { return static_cast<Uint8>(std::clamp(param, 0, 255)); }
}  // namespace

// A 640 x 480 picture fitted to a 1280 x 720 window has scale 1.5 and is 960 pixels wide. The
// window's origin is then at x = -106.67 in the picture, which gives x = 160, the width of the
// left bar.
RenderContext::Placement RenderContext::placement() const {
    Placement placed{0.0f, 0.0f, 1.0f, 1.0f};
    if (!renderer_) return placed;
    SDL_RenderGetScale(renderer_, &placed.scaleX, &placed.scaleY);
    // The window's origin in picture coordinates is minus the picture's offset, scaled down.
    float originX = 0.0f;
    float originY = 0.0f;
    SDL_RenderWindowToLogical(renderer_, 0, 0, &originX, &originY);
    placed.x = -originX * placed.scaleX;
    placed.y = -originY * placed.scaleY;
    return placed;
}

SpriteBatch::Look RenderContext::lookFor(SDL_Texture* texture, bool opaque) const {
    const bool additive = drawState_.blendMode == BlendAdd;
    const bool partial = drawState_.blendMode != BlendNone;
    // Without a blend mode the parameter is ignored, yet a picture that isn't opaque still blends
    // by its own alpha.
    const Uint8 alpha = partial ? clampedParam(drawState_.blendParam) : 255;
    SDL_BlendMode mode = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (opaque && !additive && alpha == 255) mode = SDL_BLENDMODE_NONE;
    // Only the alpha carries the strength: SDL's additive mode multiplies by it once.
    return {texture, mode, SDL_Color{255, 255, 255, alpha},
            drawState_.filter == FilterBilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest};
}

void RenderContext::applyTo(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b, bool opaque) const {
    const SpriteBatch::Look look = lookFor(texture, opaque);
    SDL_SetTextureBlendMode(texture, look.blend);
    SDL_SetTextureAlphaMod(texture, look.color.a);
    SDL_SetTextureColorMod(texture, r, g, b);
}

// Any mode but alpha and add paints solid and ignores the blend parameter.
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

// The early return avoids a flush that would split SDL's batch. Otherwise renderer() first hands
// over the queued sprites, then SDL's own queue is flushed.
void RenderContext::useFilter(SDL_Texture* texture, SDL_ScaleMode mode) const {
    SDL_ScaleMode current;
    if (SDL_GetTextureScaleMode(texture, &current) == 0 && current == mode) return;
    SDL_RenderFlush(renderer());
    SDL_SetTextureScaleMode(texture, mode);
}

}  // namespace platform
