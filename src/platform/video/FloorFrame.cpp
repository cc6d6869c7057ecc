#include "platform/video/FloorFrame.h"

#include <SDL.h>

#include <cmath>

#include "platform/video/ImageStore.h"
#include "platform/video/RenderContext.h"
#include "platform/video/Window.h"

namespace platform {

struct FloorFrame::Run {
    SDL_Texture* texture;
    SDL_BlendMode blend;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

FloorFrame::FloorFrame(const std::vector<std::uint32_t>& picture) {
    RenderContext& context = RenderContext::instance();
    if (!context.isOpen()) return;
    if (picture.empty()) {
        ready_ = true;
        return;
    }
    if (picture.size() != static_cast<std::size_t>(context.width()) * context.height()) return;
    texture_ = SDL_CreateTexture(context.renderer(), SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STATIC, context.width(), context.height());
    ready_ = texture_ && SDL_UpdateTexture(texture_, nullptr, picture.data(),
                                           context.width() * 4) == 0;
}

FloorFrame::~FloorFrame() {
    if (texture_ && RenderContext::instance().isOpen()) SDL_DestroyTexture(texture_);
}

void FloorFrame::addSprite(int handle, float x, float y, float angle, bool additive) {
    const ImageStore::Image* image = ImageStore::instance().find(handle);
    if (!image || !image->picture->pixels) return;
    SDL_Texture* texture = image->picture->texture;
    const SDL_BlendMode blend = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (runs_.empty() || runs_.back().texture != texture || runs_.back().blend != blend)
        runs_.push_back({texture, blend, {}, {}});
    Run& run = runs_.back();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float w = static_cast<float>(image->source.w) / 2;
    const float h = static_cast<float>(image->source.h) / 2;
    const int first = static_cast<int>(run.vertices.size());
    const SpriteBatch::Cell& cell = image->cell;
    const SDL_Color white{255, 255, 255, 255};
    run.vertices.push_back({{x - w * c + h * s, y - w * s - h * c}, white, {cell.u0, cell.v0}});
    run.vertices.push_back({{x + w * c + h * s, y + w * s - h * c}, white, {cell.u1, cell.v0}});
    run.vertices.push_back({{x - w * c - h * s, y - w * s + h * c}, white, {cell.u0, cell.v1}});
    run.vertices.push_back({{x + w * c - h * s, y + w * s + h * c}, white, {cell.u1, cell.v1}});
    for (int corner : {0, 1, 2, 1, 3, 2}) run.indices.push_back(first + corner);
}

void FloorFrame::draw() {
    if (!ready_) return;
    SDL_Renderer* renderer = RenderContext::instance().renderer();
    SDL_PumpEvents();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture_) SDL_RenderCopy(renderer, texture_, nullptr, nullptr);
    for (const Run& run : runs_) {
        SDL_SetTextureBlendMode(run.texture, run.blend);
        SDL_RenderGeometry(renderer, run.texture, run.vertices.data(),
                           static_cast<int>(run.vertices.size()), run.indices.data(),
                           static_cast<int>(run.indices.size()));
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
