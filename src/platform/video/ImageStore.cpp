#include "platform/video/ImageStore.h"

#include <SDL_image.h>

#include <cstdio>

#include "platform/video/RenderContext.h"

namespace platform {

ImageStore::Picture::~Picture() {
    if (opaqueTexture) SDL_DestroyTexture(opaqueTexture);
    if (texture) SDL_DestroyTexture(texture);
    if (pixels) SDL_FreeSurface(pixels);
}

ImageStore& ImageStore::instance() {
    static ImageStore store;
    return store;
}

SDL_Surface* ImageStore::loadSurface(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        std::fprintf(stderr, "Cannot load picture %s: %s\n", path.c_str(), IMG_GetError());
        return nullptr;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb)
        std::fprintf(stderr, "Cannot convert picture %s: %s\n", path.c_str(), SDL_GetError());
    return argb;
}

std::shared_ptr<ImageStore::Picture> ImageStore::makePicture(SDL_Surface* pixels) {
    auto picture = std::make_shared<Picture>();
    picture->pixels = pixels;
    SDL_Renderer* renderer = RenderContext::instance().renderer();
    if (!renderer) return nullptr;
    picture->texture = SDL_CreateTextureFromSurface(renderer, pixels);
    if (!picture->texture) {
        std::fprintf(stderr, "Cannot make a texture: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(picture->texture, SDL_ScaleModeNearest);
    return picture;
}

std::shared_ptr<ImageStore::Picture> ImageStore::makeMoviePicture(
    std::unique_ptr<MovieStream> movie) {
    SDL_Renderer* renderer = RenderContext::instance().renderer();
    if (!renderer) return nullptr;
    // Theora pictures are studio-range BT.601 whatever their size.
    SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_BT601);
    auto picture = std::make_shared<Picture>();
    picture->texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_IYUV,
                                         SDL_TEXTUREACCESS_STREAMING, movie->width(),
                                         movie->height());
    if (!picture->texture) {
        std::fprintf(stderr, "Cannot make a movie texture: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(picture->texture, SDL_ScaleModeNearest);
    picture->movie = std::move(movie);
    picture->movie->refresh(picture->texture);
    return picture;
}

int ImageStore::add(std::shared_ptr<Picture> picture, const SDL_Rect& source) {
    images_.push_back({std::move(picture), source});
    return firstHandle_ + static_cast<int>(images_.size()) - 1;
}

const ImageStore::Image* ImageStore::find(int handle) const {
    if (handle < firstHandle_) return nullptr;
    const auto index = static_cast<std::size_t>(handle - firstHandle_);
    return index < images_.size() ? &images_[index] : nullptr;
}

SDL_Texture* ImageStore::textureFor(const Image& image, bool transparent) {
    Picture& picture = *image.picture;
    if (picture.movie) {
        picture.movie->refresh(picture.texture);
        return picture.texture;
    }
    if (transparent) return picture.texture;
    if (!picture.opaqueTexture) {
        SDL_Surface* opaque = SDL_DuplicateSurface(picture.pixels);
        if (!opaque) return nullptr;
        auto* argb = static_cast<Uint32*>(opaque->pixels);
        const int rowLength = opaque->pitch / 4;
        for (int y = 0; y < opaque->h; ++y)
            for (int x = 0; x < opaque->w; ++x) argb[y * rowLength + x] |= 0xFF000000u;
        picture.opaqueTexture =
            SDL_CreateTextureFromSurface(RenderContext::instance().renderer(), opaque);
        SDL_FreeSurface(opaque);
        if (picture.opaqueTexture)
            SDL_SetTextureScaleMode(picture.opaqueTexture, SDL_ScaleModeNearest);
    }
    return picture.opaqueTexture;
}

void ImageStore::clear() {
    firstHandle_ += static_cast<int>(images_.size());
    images_.clear();
}

}  // namespace platform
