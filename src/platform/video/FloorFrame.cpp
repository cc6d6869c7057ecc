/*
 * Replays a recorded set of sprites over an optional full-screen picture with plain SDL calls.
 * While capture is on, the sprite batch records its runs into a list held here, and stopping the
 * capture builds one index table that serves all runs. Captured sprites can therefore be drawn
 * just after the capture is stopped, and drawing does nothing unless construction succeeded.
 */
#include "platform/video/FloorFrame.h"

#include <SDL.h>

#include <algorithm>

#include "platform/video/RenderContext.h"
#include "platform/video/Window.h"

namespace platform {

struct FloorFrame::Captured {
    std::vector<SpriteBatch::Run> runs;
    std::vector<int> indices;  // 0 1 2 1 3 2 per quad, enough for the longest run
};

FloorFrame::FloorFrame(const std::vector<std::uint32_t>& picture) {
    RenderContext& context = RenderContext::instance();
    if (!context.isOpen()) return;
    // No picture is a valid request: the frame is ready without a texture and shows the sprites on
    // black.
    if (picture.empty()) {
        ready_ = true;
        return;
    }
    if (picture.size() != static_cast<std::size_t>(context.width()) * context.height()) return;
    texture_ = SDL_CreateTexture(context.renderer(), SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STATIC, context.width(), context.height());
    picture_ = picture;
    ready_ =
        texture_ && SDL_UpdateTexture(texture_, nullptr, picture.data(), context.width() * 4) == 0;
}

FloorFrame::~FloorFrame() {
    // SDL destroys a renderer's textures along with it, so nothing is destroyed here once the
    // context is closed.
    if (texture_ && RenderContext::instance().isOpen()) SDL_DestroyTexture(texture_);
}

void FloorFrame::startCapture() {
    RenderContext& context = RenderContext::instance();
    // Sprites still waiting from before are sent out first, or they would land in the capture.
    context.flushSprites();
    captured_ = std::make_unique<Captured>();
    context.sprites().setCapture(&captured_->runs);
}

void FloorFrame::stopCapture() {
    RenderContext& context = RenderContext::instance();
    // The last sprites may still be waiting, so they are flushed while the list is attached.
    context.flushSprites();
    context.sprites().setCapture(nullptr);
    if (!captured_) return;
    std::size_t longest = 0;
    for (const SpriteBatch::Run& run : captured_->runs)
        longest = std::max(longest, run.vertices.size());
    // Each quad has 4 vertices and takes 6 indices: a longest run of 8 vertices gives 0 1 2 1 3 2
    // 4 5 6 5 7 6. Shorter runs use the front of the table.
    for (int first = 0; static_cast<std::size_t>(first) < longest; first += 4)
        for (int corner : {0, 1, 2, 1, 3, 2}) captured_->indices.push_back(first + corner);
}

void FloorFrame::draw(bool newPicture) {
    if (!ready_) return;
    SDL_Renderer* renderer = RenderContext::instance().renderer();
    SDL_PumpEvents();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture_ && newPicture)
        SDL_UpdateTexture(texture_, nullptr, picture_.data(),
                          RenderContext::instance().width() * 4);
    if (texture_) SDL_RenderCopy(renderer, texture_, nullptr, nullptr);
    if (captured_) {
        for (const SpriteBatch::Run& run : captured_->runs) {
            SDL_Texture* texture = run.look.texture;
            SDL_ScaleMode filter;
            // SDL queues draws but changes a texture's scale mode at once, so queued draws are
            // flushed before the switch and keep their own filter.
            if (SDL_GetTextureScaleMode(texture, &filter) == 0 && filter != run.look.filter) {
                SDL_RenderFlush(renderer);
                SDL_SetTextureScaleMode(texture, run.look.filter);
            }
            SDL_SetTextureBlendMode(texture, run.look.blend);
            const int vertices = static_cast<int>(run.vertices.size());
            SDL_RenderGeometry(renderer, texture, run.vertices.data(), vertices,
                               captured_->indices.data(), vertices / 4 * 6);
        }
    }
    // As Window::present: an off-screen window is never swapped.
    if (Window::isHeadless())
        SDL_RenderFlush(renderer);
    else
        SDL_RenderPresent(renderer);
}

std::uint32_t FloorFrame::finish() {
    RenderContext& context = RenderContext::instance();
    if (!context.isOpen()) return 0;
    std::uint32_t pixel = 0;
    const SDL_Rect first{0, 0, 1, 1};
    SDL_RenderReadPixels(context.renderer(), &first, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return pixel;
}

}  // namespace platform
