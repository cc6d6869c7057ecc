#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/video/Window.h"
#include "platform/video/render/RenderBackend.h"

namespace platform {

// A turned picture drawn through Graphics, as recorded for FloorFrame.
struct CapturedTurn {
    const ImageStore::Image* image;
    Turn turn;
    bool transparent;
    DrawState state;
};

// The back end that draws, the picture's size and the draw state: what the platform's
// drawing code shares. Internal to src/platform.
class RenderContext {
public:
    static RenderContext& instance();

    // Picks the back end (`asked`, or by itself for Automatic) and makes the window.
    bool open(const WindowRequest& request, Renderer asked);
    void close();
    bool isOpen() const { return backend_ != nullptr; }
    RenderBackend& backend() { return *backend_; }
    Renderer renderer() const { return renderer_; }
    SDL_Window* window() const { return backend_ ? backend_->window() : nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    DrawState& drawState() { return drawState_; }
    void flush() {
        if (backend_) backend_->flush();
    }

    // While set, every turned picture drawn through Graphics is recorded there too.
    void setCapture(std::vector<CapturedTurn>* capture) { capture_ = capture; }
    std::vector<CapturedTurn>* capture() const { return capture_; }

private:
    std::unique_ptr<RenderBackend> backend_;
    Renderer renderer_ = Renderer::Automatic;
    int width_ = 0;
    int height_ = 0;
    DrawState drawState_;
    std::vector<CapturedTurn>* capture_ = nullptr;
};

}  // namespace platform
