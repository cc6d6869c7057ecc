#include "platform/video/render/RenderContext.h"

#include <cstdlib>

#include "platform/video/render/BackendChoice.h"
#include "platform/video/render/cpu/CpuBackend.h"
#include "platform/video/render/gpu/GpuBackend.h"
#include "platform/video/render/null/NullBackend.h"

namespace platform {

RenderContext& RenderContext::instance() {
    // Never destroyed: by the time exit runs static destructors the GL driver may have torn
    // itself down (llvmpipe then spins in its JIT for ever), so a back end still open at exit
    // is left to the system. Window::shutdown closes it in order.
    static RenderContext& context = *new RenderContext;
    return context;
}

namespace {
std::unique_ptr<RenderBackend> make(Renderer renderer) {
    switch (renderer) {
    case Renderer::Gpu:
        return std::make_unique<GpuBackend>();
    case Renderer::Null:
        return std::make_unique<NullBackend>();
    default:
        return std::make_unique<CpuBackend>();
    }
}
}  // namespace

bool RenderContext::open(const WindowRequest& request, Renderer asked) {
    width_ = request.width;
    height_ = request.height;
    drawState_ = DrawState{};
    Renderer choice = asked;
    if (choice == Renderer::Automatic)
        choice = BackendChoice::fromEnvironment(std::getenv("KESTRAVA_RENDERER"));
    if (choice == Renderer::Automatic && (request.headless || !BackendChoice::gpuDeviceMayExist()))
        choice = Renderer::Cpu;
    if (choice == Renderer::Automatic) {
        // Tried unseen: a software rasteriser gives the window to the cpu back end instead.
        WindowRequest hidden = request;
        hidden.flags |= SDL_WINDOW_HIDDEN;
        auto gpu = std::make_unique<GpuBackend>();
        if (gpu->open(hidden) && gpu->isHardwareAccelerated()) {
            if (!request.headless) SDL_ShowWindow(gpu->window());
            backend_ = std::move(gpu);
            renderer_ = Renderer::Gpu;
            return true;
        }
        gpu.reset();
        choice = Renderer::Cpu;
    }
    backend_ = make(choice);
    if (!backend_->open(request)) {
        backend_.reset();
        return false;
    }
    renderer_ = choice;
    return true;
}

void RenderContext::close() {
    backend_.reset();
    renderer_ = Renderer::Automatic;
    drawState_ = DrawState{};
    capture_ = nullptr;
}

}  // namespace platform
