/*
 * Draws a comparison frame through bare SDL in a window and renderer of its own. The constructor
 * prepares an optional full-screen picture. startCapture() lets the RenderContext record the
 * game's turned pictures, stopCapture() converts them into vertex runs with textures of this
 * renderer, and draw() replays the result as often as wanted. The game's drawing to be copied has
 * to happen between the two capture calls.
 */
#include "platform/video/measure/FloorFrame.h"

#include <SDL.h>

#include <algorithm>
#include <map>

#include "platform/video/Window.h"
#include "platform/video/render/RenderContext.h"
#include "platform/video/render/gpu/SpriteBatch.h"

namespace platform {

struct FloorFrame::Captured {
    std::vector<CapturedTurn> turns;
    std::vector<SpriteBatch::Run> runs;
    std::vector<int> indices;  // 0 1 2 1 3 2 per quad, enough for the longest run
    // One texture per picture, shared by its cells and keyed by address. Holding the pictures
    // below keeps an address from being reused by another picture.
    std::map<const ImageStore::Picture*, SDL_Texture*> textures;
    std::vector<std::shared_ptr<ImageStore::Picture>> pictures;  // kept while replayed
};

// ready_ is set only when all the setup worked; until then draw() does nothing. An empty picture
// is valid and means a frame of just the clear and any captured runs. A picture whose pixel count
// differs from the context's size is refused.
FloorFrame::FloorFrame(const std::vector<std::uint32_t>& picture) {
    RenderContext& context = RenderContext::instance();
    if (!context.isOpen()) return;
    const Uint32 hidden = Window::isHeadless() ? SDL_WINDOW_HIDDEN : 0;
    window_ = SDL_CreateWindow("Kestrava floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               context.width(), context.height(), hidden | SDL_WINDOW_OPENGL);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer_) return;
    if (picture.empty()) {
        ready_ = true;
        return;
    }
    if (picture.size() != static_cast<std::size_t>(context.width()) * context.height()) return;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                 context.width(), context.height());
    // Kept so that draw() can upload it again.
    picture_ = picture;
    ready_ =
        texture_ && SDL_UpdateTexture(texture_, nullptr, picture.data(), context.width() * 4) == 0;
}

// Textures belong to the renderer and the renderer to the window, so they go in that order.
FloorFrame::~FloorFrame() {
    if (captured_)
        for (auto& [picture, texture] : captured_->textures) SDL_DestroyTexture(texture);
    captured_.reset();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

void FloorFrame::startCapture() {
    captured_ = std::make_unique<Captured>();
    // The context writes into this vector until stopCapture() takes the pointer back, so captured_
    // must stay alive and in place meanwhile.
    RenderContext::instance().setCapture(&captured_->turns);
}

void FloorFrame::stopCapture(bool wholePictures) {
    RenderContext::instance().setCapture(nullptr);
    if (!captured_ || !renderer_) return;
    // SDL's own blending of straight-alpha textures, as any SDL program draws.
    SpriteBatch batch;
    // Discarding with a capture set makes the batch build its vertices and hand them over as runs,
    // while nothing is drawn yet.
    batch.setDiscarding(true);
    batch.setCapture(&captured_->runs);
    batch.setDrawingWhole(wholePictures);
    for (const CapturedTurn& turn : captured_->turns) {
        ImageStore::Picture& picture = *turn.image->picture;
        // A reference to the map's slot, so the texture made below is stored for later turns of
        // the same picture.
        SDL_Texture*& texture = captured_->textures[&picture];
        if (!texture) {
            if (!picture.pixels) continue;  // a turned movie: not in any scene measured
            texture = SDL_CreateTextureFromSurface(renderer_, picture.pixels);
            captured_->pictures.push_back(turn.image->picture);
        }
        const DrawState& state = turn.state;
        const bool additive = state.blendMode == BlendAdd;
        // Opacity and blending follow the same rules as RenderContext::lookFor, so the replay
        // blends as the game does.
        const Uint8 alpha = state.blendMode == BlendNone
                                ? 255
                                : static_cast<Uint8>(std::clamp(state.blendParam, 0, 255));
        const bool opaque = !turn.transparent || turn.image->opaque;
        SDL_BlendMode blend = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (opaque && !additive && alpha == 255) blend = SDL_BLENDMODE_NONE;
        const SDL_ScaleMode filter =
            state.filter == FilterBilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        const SpriteBatch::Look look{texture, blend, SDL_Color{255, 255, 255, alpha}, filter};
        // Neighbouring turns of equal look share a run. A change ends it rather than sorting by
        // texture, which keeps the order of overlapping pictures.
        if (!batch.continues(look)) {
            batch.flush(renderer_);
            batch.begin(look);
        }
        const Turn& t = turn.turn;
        batch.add(t.x, t.y, static_cast<float>(turn.image->source.w * t.scale),
                  static_cast<float>(turn.image->source.h * t.scale),
                  static_cast<float>(std::cos(t.angle)), static_cast<float>(std::sin(t.angle)),
                  turn.image->cell, t.mirror,
                  turn.transparent ? turn.image->cropFor(state.filter) : Fractions{});
    }
    // The last run has no change of look after it to end it.
    batch.flush(renderer_);
    // Each quad has four vertices and six indices, and one index list serves all runs. A longest
    // run of 8 vertices gives 0 1 2 1 3 2 and 4 5 6 5 7 6; a run of 4 reads just the first six.
    std::size_t longest = 0;
    for (const SpriteBatch::Run& run : captured_->runs)
        longest = std::max(longest, run.vertices.size());
    for (int first = 0; static_cast<std::size_t>(first) < longest; first += 4)
        for (int corner : {0, 1, 2, 1, 3, 2}) captured_->indices.push_back(first + corner);
}

void FloorFrame::draw(bool newPicture) {
    if (!ready_) return;
    // Keeps the window answering the system, as no event loop is run for it here.
    SDL_PumpEvents();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // With newPicture the cost of uploading a full frame is included; without it the texture from
    // the last upload is reused.
    if (texture_ && newPicture)
        SDL_UpdateTexture(texture_, nullptr, picture_.data(),
                          RenderContext::instance().width() * 4);
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    if (captured_) {
        for (const SpriteBatch::Run& run : captured_->runs) {
            SDL_Texture* texture = run.look.texture;
            SDL_ScaleMode filter;
            if (SDL_GetTextureScaleMode(texture, &filter) == 0 && filter != run.look.filter) {
                // Geometry already queued with this texture has to go out under the old filter.
                SDL_RenderFlush(renderer_);
                SDL_SetTextureScaleMode(texture, run.look.filter);
            }
            SDL_SetTextureBlendMode(texture, run.look.blend);
            const int vertices = static_cast<int>(run.vertices.size());
            SDL_RenderGeometry(renderer_, texture, run.vertices.data(), vertices,
                               captured_->indices.data(), vertices / 4 * 6);
        }
    }
    // As the game's window: an off-screen one is never swapped.
    if (Window::isHeadless())
        SDL_RenderFlush(renderer_);
    else
        SDL_RenderPresent(renderer_);
    // The value is thrown away. Reading it back makes the call wait until the drawing is done, so
    // time measured around draw() includes it.
    std::uint32_t pixel = 0;
    const SDL_Rect first{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer_, &first, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

}  // namespace platform
