#include "platform/video/FloorFrame.h"

#include <SDL.h>

#include "platform/video/RenderContext.h"
#include "platform/video/Window.h"

namespace platform {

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

void FloorFrame::draw() {
    if (!ready_) return;
    SDL_Renderer* renderer = RenderContext::instance().renderer();
    SDL_PumpEvents();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture_) SDL_RenderCopy(renderer, texture_, nullptr, nullptr);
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
