#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/video/render/ImageStore.h"

namespace platform {

// A picture's textures on the gpu back end: its pixels premultiplied, or with every
// pixel made opaque for draws that ignore alpha; a movie's texture shows its current
// frame. Internal to the gpu back end.
class GpuPicture : public PreparedPicture {
public:
    GpuPicture(SDL_Renderer* renderer, ImageStore::Picture& picture);
    ~GpuPicture() override;
    GpuPicture(const GpuPicture&) = delete;
    GpuPicture& operator=(const GpuPicture&) = delete;

    void update(const SDL_Rect& area) override;
    // nullptr when it cannot be made.
    SDL_Texture* texture(bool transparent);

private:
    SDL_Texture* make(bool opaque);
    void upload(SDL_Texture* texture, const SDL_Rect& area, bool opaque);

    SDL_Renderer* renderer_;
    ImageStore::Picture& picture_;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* opaque_ = nullptr;
    std::int64_t movieFrame_ = -1;  // the movie frame in texture_
    std::vector<std::uint32_t> converted_;
};

}  // namespace platform
