#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "platform/video/render/ImageStore.h"

namespace platform {

// Turned and scaled pictures queued as triangles and handed to the renderer as one
// SDL_RenderGeometry call per run of draws that share texture, blend, colour and
// filter. Draw order is kept: a run ends where any of those changes. Whoever draws
// to the renderer some other way must flush first (RenderContext::renderer() does).
// Internal to the gpu back end.
class SpriteBatch {
public:
    struct Look {
        SDL_Texture* texture = nullptr;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_Color color{255, 255, 255, 255};
        SDL_ScaleMode filter = SDL_ScaleModeNearest;
        bool operator==(const Look& other) const;
    };

    // Whether the queued run draws with `look`: if so, add() may follow at once.
    bool continues(const Look& look) const { return !vertices_.empty() && look == look_; }
    // Starts a run with `look`; the caller has flushed the previous one.
    void begin(const Look& look) { look_ = look; }
    // A width x height picture centred at (x, y), turned by the angle whose cosine and
    // sine are given (clockwise on screen), mirrored left to right if asked. `cell` is
    // where the picture lies in its texture; only its `crop` (in fractions of the picture
    // before any turn or mirror) is drawn, where it would lie in the whole picture.
    void add(float x, float y, float width, float height, float cosine, float sine,
             const Fractions& cell, bool mirror, const Fractions& crop);
    // Hands the queued run to `renderer`; 0 on success or with nothing queued.
    int flush(SDL_Renderer* renderer);
    bool empty() const { return vertices_.empty(); }
    void clear() { vertices_.clear(); }

    // Runs are built in full but never handed over: the renderer draws nothing.
    // For measuring our own cost.
    void setDiscarding(bool on) { discarding_ = on; }
    // Every picture is drawn whole, whatever crop add() is given: for measuring what
    // leaving out transparent borders saves, and for checking that it changes nothing.
    void setDrawingWhole(bool on) { drawingWhole_ = on; }

    // A copy of every run flushed while capturing, for benchmarks to draw again.
    struct Run {
        Look look;
        std::vector<SDL_Vertex> vertices;
    };
    void setCapture(std::vector<Run>* runs) { capture_ = runs; }

private:
    Look look_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;  // 0 1 2 1 3 2 per quad, grown as needed
    bool discarding_ = false;
    bool drawingWhole_ = false;
    std::vector<Run>* capture_ = nullptr;
};

}  // namespace platform
