#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Texture;

namespace platform {

// A bare SDL frame on the game's own window and renderer, for benchmarks: clear,
// copy one full-screen picture, draw a fixed set of sprites, present. Nothing of the
// drawing layer takes part and the sprites' triangles are worked out once, so it is
// the least any frame showing that picture and those sprites can cost here.
class FloorFrame {
public:
    // picture: screen-mode sized 0xAARRGGBB; empty for a frame that only clears.
    explicit FloorFrame(const std::vector<std::uint32_t>& picture);
    ~FloorFrame();
    FloorFrame(const FloorFrame&) = delete;
    FloorFrame& operator=(const FloorFrame&) = delete;

    // Every turned picture drawn through Graphics between these two calls is drawn
    // again by draw(), after the picture, in the same order and the same way, each
    // run of them in one SDL call with its triangles worked out already.
    void startCapture();
    void stopCapture();

    bool isReady() const { return ready_; }
    // newPicture: the picture is uploaded again first, as a movie's new frame is.
    void draw(bool newPicture = false);
    // Reads one pixel back, which waits until all drawing so far is done.
    static std::uint32_t finish();

private:
    struct Captured;
    std::unique_ptr<Captured> captured_;
    std::vector<std::uint32_t> picture_;
    SDL_Texture* texture_ = nullptr;
    bool ready_ = false;
};

}  // namespace platform
