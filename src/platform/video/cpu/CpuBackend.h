#pragma once

#include <memory>
#include <string>

#include "platform/video/RenderBackend.h"
#include "platform/video/cpu/Canvas.h"
#include "platform/video/cpu/TurnedSprites.h"
#include "platform/video/cpu/WindowFrame.h"

namespace platform {

class CpuPicture;

// Composes every frame in memory with pixman, for machines without a GPU: pictures
// premultiplied, turned ones copied from TurnedSprites (large ones transformed exactly),
// the movie turned from its planes into RGB straight in the frame, text through its
// glyphs' coverage, the mask screen as a per-pixel factor. The window shows the frame
// through WindowFrame. The same drawing gives the same pixels on every run. Internal to
// src/platform.
class CpuBackend : public RenderBackend {
public:
    ~CpuBackend() override;

    bool open(const WindowSpec& spec) override;
    SDL_Window* window() const override { return window_; }
    std::string describe() const override { return "cpu back end"; }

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
    void setDiscarding(bool on) override { discarding_ = on; }

    const TurnedSprites& sprites() const { return sprites_; }

private:
    static CpuPicture& prepared(ImageStore::Picture& picture);
    // The picture's pixels transformed by pixman, for pictures too large to keep turned.
    void drawExactly(const ImageStore::Image& image, const Turn& turn, bool transparent,
                     const DrawState& state);
    // Straight into the frame, when nothing needs blending or holding back.
    bool drawMovieDirectly(CpuPicture& movie, int x, int y, const DrawState& state);

    SDL_Window* window_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<WindowFrame> frame_;
    Canvas canvas_;
    TurnedSprites sprites_;
    bool discarding_ = false;
};

}  // namespace platform
