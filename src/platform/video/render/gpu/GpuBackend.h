#pragma once

#include <SDL.h>

#include <string>

#include "platform/video/measure/MeasuredBackend.h"
#include "platform/video/render/RenderBackend.h"
#include "platform/video/render/gpu/MaskSnapshot.h"
#include "platform/video/render/gpu/SpriteBatch.h"

namespace platform {

class GpuPicture;

// Drawing through SDL's renderer (OpenGL where there is one), straight into the window:
// the renderer's logical size maps the picture onto it. Turned pictures are queued in a
// SpriteBatch and handed over in runs; pictures are premultiplied textures, blended as
// such. Internal to src/platform.
class GpuBackend : public RenderBackend, public MeasuredBackend {
public:
    ~GpuBackend() override;

    bool open(const WindowRequest& request) override;
    SDL_Window* window() const override { return window_; }
    std::string describe() const override;
    // Whether SDL's renderer draws with a GPU: not a software rasteriser.
    bool isHardwareAccelerated() const;

    void clear() override;
    void present(bool visible) override;
    bool readPixels(std::vector<std::uint32_t>& argb) override;
    bool readWindowPixels(std::vector<std::uint32_t>& argb, int* width, int* height) override;
    std::uint32_t finish() override;

    int drawImage(const ImageStore::Image& image, int x, int y, bool transparent,
                  const DrawState& state) override;
    int drawTurned(const ImageStore::Image& image, const Turn& turn, bool transparent,
                   const DrawState& state) override;
    int fillRect(const SDL_Rect& rect, Color color, const DrawState& state) override;
    int drawText(ImageStore::Picture& glyphs, const SDL_Rect& source, int x, int y, Color color,
                 const DrawState& state) override;

    void flush() override;
    void maskChanging() override { mask_.suspend(renderer(), placement()); }
    void maskChanged() override { mask_.resume(renderer(), placement()); }
    void setDiscarding(bool on) override { sprites_.setDiscarding(on); }
    void setDrawingWhole(bool on) override { sprites_.setDrawingWhole(on); }

private:
    bool createWindowAndRenderer(const WindowRequest& request);
    // The renderer, with every queued sprite handed to it first.
    SDL_Renderer* renderer();
    MaskSnapshot::Placement placement() const;
    SDL_Texture* textureFor(ImageStore::Picture& picture, bool transparent);
    // How a picture drawn under `state` in `color` looks.
    SpriteBatch::Look lookFor(SDL_Texture* texture, bool opaque, const DrawState& state,
                              Color color = 0xFFFFFF) const;
    // Sets what SDL_RenderCopy reads from the texture itself.
    void apply(const SpriteBatch::Look& look);
    // Sets a texture's filter, flushing queued drawing first: SDL applies the
    // filter to the texture at once, which would also change queued draws.
    void useFilter(SDL_Texture* texture, SDL_ScaleMode mode);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string glRenderer_;  // OpenGL's name for what draws, when it says
    int width_ = 0;
    int height_ = 0;
    bool fitted_ = true;
    SpriteBatch sprites_;
    MaskSnapshot mask_;
};

}  // namespace platform
