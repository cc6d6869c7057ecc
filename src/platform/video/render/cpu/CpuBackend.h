#pragma once

#include <memory>
#include <string>

#include "platform/video/measure/MeasuredBackend.h"
#include "platform/video/render/RenderBackend.h"
#include "platform/video/render/cpu/Canvas.h"
#include "platform/video/render/cpu/TurnedSprites.h"
#include "platform/video/render/cpu/WindowFrame.h"

namespace platform {

class CpuPicture;

// Composes every frame in memory with pixman, for machines without a GPU: pictures
// premultiplied, turned ones copied from TurnedSprites (large ones transformed exactly),
// the movie turned from its planes into RGB straight in the frame, text through its
// glyphs' coverage, the mask screen as a per-pixel factor. The window shows the frame
// through WindowFrame. The same drawing gives the same pixels on every run. Internal to
// src/platform.
class CpuBackend : public RenderBackend, public MeasuredBackend {
public:
    ~CpuBackend() override;

    bool open(const WindowRequest& request) override;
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
    // Carries out the clear still owed before drawing over `touched`: only its rows,
    // unless it covers the frame (opaque and unmasked: then none of it). Without a
    // rectangle, the whole frame is settled.
    void settle(const SDL_Rect* touched = nullptr, bool covers = false);
    void clearRows(int top, int bottom);

    SDL_Window* window_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<WindowFrame> frame_;
    Canvas canvas_;
    TurnedSprites sprites_;
    bool discarding_ = false;
    // A frame's clear waits: its first big draw often covers it all. Meanwhile the rows
    // from clearedTop_ to clearedBottom_ are cleared already.
    bool clearOwed_ = false;
    int clearedTop_ = 0;
    int clearedBottom_ = 0;

    // What a frame was drawn over: black, or one opaque picture (a movie's frame) covering
    // it. When the next frame starts from the same in the same pixels, only what was
    // drawn over it last time needs putting back: a still title costs its prompt alone.
    struct Base {
        const void* picture = nullptr;  // nullptr: black
        std::int64_t frame = -1;        // a movie's
        SDL_Rect source{0, 0, 0, 0};
        int x = 0, y = 0;
        bool operator==(const Base& other) const {
            return picture == other.picture && frame == other.frame && x == other.x &&
                   y == other.y && SDL_RectEquals(&source, &other.source);
        }
    };
    bool kept_ = false;  // the frame's pixels still hold the last frame
    bool based_ = false;
    Base base_;
    bool lastBased_ = false;
    Base last_;
    SDL_Rect lastTouched_{0, 0, 0, 0};  // drawn over last_ in the last frame
    // The part of the frame that differs from `base` when the frame starts from it.
    SDL_Rect staleFor(const Base& base) const;
    void becomeBase(const Base& base);
};

}  // namespace platform
