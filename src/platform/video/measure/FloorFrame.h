#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Window;

namespace platform {

// A bare SDL frame for benchmarks: what a standard SDL renderer (OpenGL, llvmpipe on a
// machine without a GPU) gives here, in a window of its own beside the game's (hidden
// when headless): clear, copy one full-screen picture, draw a fixed set of sprites,
// present. Nothing of the drawing layer takes part and the sprites' triangles are worked
// out once, so it is the least such a renderer can spend on that picture and those
// sprites.
class FloorFrame {
public:
    // picture: screen-mode sized 0xAARRGGBB; empty for a frame that only clears.
    explicit FloorFrame(const std::vector<std::uint32_t>& picture);
    ~FloorFrame();
    FloorFrame(const FloorFrame&) = delete;
    FloorFrame& operator=(const FloorFrame&) = delete;

    // Every turned picture drawn through Graphics between these two calls is drawn
    // again by draw(), after the picture, in the same order and the same way, each
    // run of them in one SDL call with its triangles worked out already; whole, with
    // their transparent borders, if asked.
    void startCapture();
    void stopCapture(bool wholePictures = false);

    bool isReady() const { return ready_; }
    // newPicture: the picture is uploaded again first, as a movie's new frame is. Waits
    // until the frame's pixels are done.
    void draw(bool newPicture = false);

private:
    struct Captured;
    std::unique_ptr<Captured> captured_;
    std::vector<std::uint32_t> picture_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool ready_ = false;
};

}  // namespace platform
