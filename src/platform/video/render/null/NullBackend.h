#pragma once

#include "platform/video/measure/MeasuredBackend.h"
#include "platform/video/render/RenderBackend.h"

namespace platform {

// Draws nothing: every drawing operation succeeds at once. Its window (hidden when
// headless) still takes input and close requests. For headless runs of the game's logic
// and for benchmarks of it. Internal to src/platform.
class NullBackend : public RenderBackend, public MeasuredBackend {
public:
    ~NullBackend() override;

    bool open(const WindowRequest& request) override;
    SDL_Window* window() const override { return window_; }
    std::string describe() const override { return "null back end"; }

    void clear() override {}
    void present(bool) override {}
    bool readPixels(std::vector<std::uint32_t>&) override { return false; }
    bool readWindowPixels(std::vector<std::uint32_t>&, int*, int*) override { return false; }
    std::uint32_t finish() override { return 0; }

    int drawImage(const ImageStore::Image&, int, int, bool, const DrawState&) override { return 0; }
    int drawTurned(const ImageStore::Image&, const Turn&, bool, const DrawState&) override {
        return 0;
    }
    int fillRect(const SDL_Rect&, Color, const DrawState&) override { return 0; }
    int drawText(ImageStore::Picture&, const SDL_Rect&, int, int, Color,
                 const DrawState&) override {
        return 0;
    }

private:
    SDL_Window* window_ = nullptr;
};

}  // namespace platform
