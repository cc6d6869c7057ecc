/*
 * Draws through SDL's renderer. Turned pictures gather in a sprite batch, while upright pictures,
 * text and rectangles go to the renderer at once; to keep the painting order, these first empty
 * the batch through flush() or renderer(). Clearing, presenting and reading the picture or window
 * back suspend the mask and resume it afterwards. open() must succeed before drawing, and it sets
 * the picture size that placement and reading back rely on.
 */
#include "platform/video/render/gpu/GpuBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/system/Diagnostics.h"
#include "platform/video/render/BackendChoice.h"
#include "platform/video/render/gpu/GpuPicture.h"

namespace platform {

namespace {

// Pictures are premultiplied: their colour already carries their alpha.
SDL_BlendMode premultipliedOver() {
    // Result = source + destination * (1 - source alpha), for colour and alpha alike.
    // Half-transparent white is stored as 128 in all four channels and gives 128 over black;
    // multiplying the source by its alpha again would give 64.
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}
SDL_BlendMode premultipliedAdd() {
    // The colours add up, while the factors zero and one leave the destination's alpha as it was.
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

// A bare cast would wrap, turning 300 into 44; clamped, it becomes 255, and -5 becomes 0.
Uint8 clampedParam(int param) { return static_cast<Uint8>(std::clamp(param, 0, 255)); }

// OpenGL's own name for what draws ("llvmpipe (LLVM 15.0.6, 256 bits)"), if SDL's
// renderer is OpenGL and its context is current.
std::string glRendererName() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    // glGetString needs a current context. Without one, as with a renderer that is not OpenGL, the
    // name stays empty.
    if (!SDL_GL_GetCurrentContext()) return {};
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

// The batch and the mask are let go while the renderer still exists, and the renderer goes before
// its window. The null tests cover an open() that failed part way.
GpuBackend::~GpuBackend() {
    sprites_.clear();
    mask_.release();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool GpuBackend::open(const WindowRequest& request) {
    width_ = request.width;
    height_ = request.height;
    fitted_ = request.fitToWindow;
    // The whole picture is drawn at window resolution: no full-screen copy per frame.
    if (!createWindowAndRenderer(request) ||
        (request.fitToWindow && SDL_RenderSetLogicalSize(renderer_, width_, height_) != 0)) {
        Diagnostics::say("cannot draw to the window: %s", SDL_GetError());
        return false;
    }
    // Premultiplied blending is what keeps both back ends alike; a renderer without it
    // cannot serve.
    SDL_Texture* probe =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    // A custom blend mode is only known to be supported once it is set on a texture, so both are
    // tried on a single pixel. If the texture could not be made, the first test already fails.
    const bool blends = probe && SDL_SetTextureBlendMode(probe, premultipliedOver()) == 0 &&
                        SDL_SetTextureBlendMode(probe, premultipliedAdd()) == 0;
    if (probe) SDL_DestroyTexture(probe);
    if (!blends) {
        Diagnostics::say("the renderer cannot blend premultiplied pictures");
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    return true;
}

bool GpuBackend::createWindowAndRenderer(const WindowRequest& request) {
    Uint32 flags = request.flags;
    if (request.headless) flags |= SDL_WINDOW_HIDDEN;
    const int centred = SDL_WINDOWPOS_CENTERED;
    window_ = SDL_CreateWindow(request.title, centred, centred, request.windowWidth,
                               request.windowHeight, flags | SDL_WINDOW_OPENGL);
    // Where no OpenGL window can be had, a plain one still lets another renderer serve.
    if (!window_)
        window_ = SDL_CreateWindow(request.title, centred, centred, request.windowWidth,
                                   request.windowHeight, flags);
    if (!window_) return false;

    // Naming a driver turns batching off unless it is asked for again.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const Uint32 rendererFlags = SDL_RENDERER_TARGETTEXTURE;
    renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags | SDL_RENDERER_ACCELERATED);
    if (!renderer_) {
        Diagnostics::say("no OpenGL renderer (%s); trying the others", SDL_GetError());
        // Left in place, the hint would make the second attempt ask for OpenGL again. That attempt
        // also drops the demand for acceleration, so a software renderer is acceptable.
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags);
    }
    // Asked right after creation, while the new renderer's context is current, and kept for
    // describe() and isHardwareAccelerated().
    if (renderer_) glRenderer_ = glRendererName();
    return renderer_ != nullptr;
}

std::string GpuBackend::describe() const {
    SDL_RendererInfo info{};
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "no renderer";
    std::string name = std::string(info.name) + " renderer";
    if (!glRenderer_.empty()) name += " (" + glRenderer_ + ")";
    return name;
}

bool GpuBackend::isHardwareAccelerated() const {
    SDL_RendererInfo info{};
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return false;
    // SDL's flag is not enough: an OpenGL that runs on the processor, such as llvmpipe, is flagged
    // as accelerated too, so the name is checked as well.
    return (info.flags & SDL_RENDERER_ACCELERATED) != 0 &&
           !BackendChoice::isSoftwareRasteriser(glRenderer_);
}

// Empties the batch first, so whatever the caller does next lands on top of the sprites queued so
// far. Code that must not disturb the batch uses renderer_ directly.
SDL_Renderer* GpuBackend::renderer() {
    flush();
    return renderer_;
}

void GpuBackend::flush() {
    if (sprites_.flush(renderer_) != 0) Diagnostics::say("cannot draw sprites: %s", SDL_GetError());
}

MaskSnapshot::Placement GpuBackend::placement() const {
    MaskSnapshot::Placement placed{0.0f, 0.0f, 1.0f, 1.0f, width_, height_};
    SDL_RenderGetScale(renderer_, &placed.scaleX, &placed.scaleY);
    // The window's origin in picture coordinates is minus the picture's offset, scaled down.
    float originX = 0.0f;
    float originY = 0.0f;
    SDL_RenderWindowToLogical(renderer_, 0, 0, &originX, &originY);
    // For 640 x 480 fitted into 1920 x 1080 the scale is 2.25 and the window's corner lies at
    // about -106.7 in picture coordinates, which gives an offset of 240 window pixels.
    placed.x = -originX * placed.scaleX;
    placed.y = -originY * placed.scaleY;
    return placed;
}

void GpuBackend::clear() {
    // The argument renderer() is evaluated before suspend() runs, so queued sprites are drawn with
    // the mask still in force. Nothing is queued after that, so resume() can take renderer_
    // itself.
    mask_.suspend(renderer(), placement());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    mask_.resume(renderer_, placement());
}

void GpuBackend::present(bool visible) {
    mask_.suspend(renderer(), placement());
    // Nobody sees a headless window: the queued drawing is only handed over.
    if (visible)
        SDL_RenderPresent(renderer_);
    else
        SDL_RenderFlush(renderer_);
    mask_.resume(renderer_, placement());
}

bool GpuBackend::readPixels(std::vector<std::uint32_t>& argb) {
    const MaskSnapshot::Placement placed = placement();
    // Only at scale 1 does one window pixel stand for one picture pixel. At other scales this
    // fails before argb is touched.
    if (placed.scaleX != 1.0f || placed.scaleY != 1.0f) return false;
    mask_.suspend(renderer(), placed);
    argb.resize(static_cast<std::size_t>(width_) * height_);
    // Even at scale 1 the picture may be centred in a larger window, so reading starts at its
    // offset.
    const SDL_Rect picture{static_cast<int>(placed.x), static_cast<int>(placed.y), width_, height_};
    const bool read = SDL_RenderReadPixels(renderer_, &picture, SDL_PIXELFORMAT_ARGB8888,
                                           argb.data(), width_ * 4) == 0;
    mask_.resume(renderer_, placed);
    return read;
}

bool GpuBackend::readWindowPixels(std::vector<std::uint32_t>& argb, int* width, int* height) {
    if (SDL_GetRendererOutputSize(renderer_, width, height) != 0) return false;
    mask_.suspend(renderer(), placement());
    // Reading stays inside the picture's area while it is fitted; lift that for the bars.
    const MaskSnapshot::Placement placed = placement();
    // The placement is taken before this, as lifting the logical size changes it. The size is put
    // back before resume(), whether or not the read worked, so the mask returns under the
    // placement it had.
    if (fitted_) SDL_RenderSetLogicalSize(renderer_, 0, 0);
    argb.resize(static_cast<std::size_t>(*width) * *height);
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           argb.data(), *width * 4) == 0;
    if (fitted_) SDL_RenderSetLogicalSize(renderer_, width_, height_);
    mask_.resume(renderer_, placed);
    return read;
}

// Reading a pixel back forces the renderer to complete the drawing queued before it, which is what
// makes the call wait. The result is 0 if the read fails.
std::uint32_t GpuBackend::finish() {
    std::uint32_t pixel = 0;
    const SDL_Rect first{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer(), &first, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return pixel;
}

SDL_Texture* GpuBackend::textureFor(ImageStore::Picture& picture, bool transparent) {
    // Made on first use and kept with the picture. The cast below relies on a picture's prepared
    // form having been made by this back end.
    if (!picture.prepared) picture.prepared = std::make_unique<GpuPicture>(renderer_, picture);
    // A movie's texture may change below: queued sprites keep the frame they were drawn with.
    if (picture.movie) flush();
    return static_cast<GpuPicture&>(*picture.prepared).texture(transparent);
}

SpriteBatch::Look GpuBackend::lookFor(SDL_Texture* texture, bool opaque, const DrawState& state,
                                      Color color) const {
    const bool additive = state.blendMode == BlendAdd;
    // Without blending the parameter is ignored and the picture is drawn at full opacity.
    const Uint8 alpha = state.blendMode != BlendNone ? clampedParam(state.blendParam) : 255;
    SDL_BlendMode mode = additive ? premultipliedAdd() : premultipliedOver();
    // An opaque picture drawn in full needs no blending: it is copied, which is faster
    // and gives the same pixels.
    if (opaque && !additive && alpha == 255) mode = SDL_BLENDMODE_NONE;
    // Premultiplied: the opacity scales the colour as well as the alpha.
    auto scaled = [alpha](Uint32 channel) {
        // Adding 127 rounds to nearest: 200 at opacity 128 gives 25727 / 255, so 100. A full
        // channel of 255 comes out as exactly the opacity.
        return static_cast<Uint8>((channel * alpha + 127) / 255);
    };
    // Scaled to the window, every picture is filtered: text stays legible.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    const bool linear = state.filter == FilterBilinear || scaleX != 1.0f || scaleY != 1.0f;
    return {texture, mode,
            SDL_Color{scaled((color >> 16) & 0xFF), scaled((color >> 8) & 0xFF),
                      scaled(color & 0xFF), alpha},
            linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest};
}

// These settings belong to the texture, not to one draw, so sprites still queued with the same
// texture must be flushed before this is called.
void GpuBackend::apply(const SpriteBatch::Look& look) {
    useFilter(look.texture, look.filter);
    SDL_SetTextureBlendMode(look.texture, look.blend);
    SDL_SetTextureAlphaMod(look.texture, look.color.a);
    SDL_SetTextureColorMod(look.texture, look.color.r, look.color.g, look.color.b);
}

void GpuBackend::useFilter(SDL_Texture* texture, SDL_ScaleMode mode) {
    SDL_ScaleMode current;
    // Leaving early when the mode already fits avoids a flush, which would break up the batching.
    if (SDL_GetTextureScaleMode(texture, &current) == 0 && current == mode) return;
    // The scale mode acts on the texture as a whole, so drawing already handed over has to be
    // carried out under the old mode first.
    SDL_RenderFlush(renderer());
    SDL_SetTextureScaleMode(texture, mode);
}

int GpuBackend::drawImage(const ImageStore::Image& image, int x, int y, bool transparent,
                          const DrawState& state) {
    SDL_Texture* texture = textureFor(*image.picture, transparent);
    if (!texture) return -1;
    flush();  // queued sprites may share the texture whose state changes below
    // Drawn without transparency, or with no transparent pixels to begin with, the picture counts
    // as opaque and may be copied instead of blended.
    apply(lookFor(texture, !transparent || image.opaque, state));
    const SDL_Rect target{x, y, image.source.w, image.source.h};
    return SDL_RenderCopy(renderer_, texture, &image.source, &target) == 0 ? 0 : -1;
}

int GpuBackend::drawTurned(const ImageStore::Image& image, const Turn& turn, bool transparent,
                           const DrawState& state) {
    // Blended pixels that are wholly transparent leave the screen as it was: not drawing
    // them saves the rasteriser most of a round bullet's corners.
    if (transparent && image.visible.w == 0) return 0;
    SDL_Texture* texture = textureFor(*image.picture, transparent);
    if (!texture) return -1;
    const SpriteBatch::Look look = lookFor(texture, !transparent || image.opaque, state);
    // An opaque draw has to cover its whole rectangle, so only a transparent one is cropped. The
    // crop follows the filter really used, which is linear in a scaled window even if the state
    // asks for nearest.
    const Fractions crop =
        transparent
            ? image.cropFor(look.filter == SDL_ScaleModeLinear ? FilterBilinear : FilterNearest)
            : Fractions{};
    // The old batch is drawn before the filter changes, as it may use the same texture. begin()
    // comes last because useFilter() can flush as well.
    if (!sprites_.continues(look)) {
        flush();
        useFilter(texture, look.filter);
        sprites_.begin(look);
    }
    const double angle = ImageStore::isRound(image) ? 0.0 : turn.angle;
    sprites_.add(turn.x, turn.y, static_cast<float>(image.source.w * turn.scale),
                 static_cast<float>(image.source.h * turn.scale),
                 static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)),
                 image.cell, turn.mirror, crop);
    // The sprite is only queued here; if drawing it fails, flush() reports that later and this
    // call has still returned 0.
    return 0;
}

int GpuBackend::fillRect(const SDL_Rect& rect, Color color, const DrawState& state) {
    // The accessor, not the member, so that queued sprites are drawn beneath the rectangle.
    SDL_Renderer* renderer = this->renderer();
    const Uint8 r = (color >> 16) & 0xFF;
    const Uint8 g = (color >> 8) & 0xFF;
    const Uint8 b = color & 0xFF;
    // A plain colour's alpha is the opacity: SDL's own modes blend it as it should.
    switch (state.blendMode) {
    case BlendAlpha:
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, r, g, b, clampedParam(state.blendParam));
        break;
    case BlendAdd:
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
        // SDL multiplies the colour by this alpha before adding: white at 64 adds 64 to each
        // channel.
        SDL_SetRenderDrawColor(renderer, r, g, b, clampedParam(state.blendParam));
        break;
    default:
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    }
    return SDL_RenderFillRect(renderer, &rect) == 0 ? 0 : -1;
}

int GpuBackend::drawText(ImageStore::Picture& glyphs, const SDL_Rect& source, int x, int y,
                         Color color, const DrawState& state) {
    SDL_Texture* texture = textureFor(glyphs, true);
    if (!texture) return -1;
    flush();
    // Glyphs are passed as not opaque, so they are blended even at full opacity and their
    // surroundings stay visible. The colour tints them through the texture's colour modulation.
    apply(lookFor(texture, false, state, color));
    const SDL_Rect target{x, y, source.w, source.h};
    return SDL_RenderCopy(renderer_, texture, &source, &target) == 0 ? 0 : -1;
}

}  // namespace platform
