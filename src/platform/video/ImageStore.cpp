#include "platform/video/ImageStore.h"

#include <cstdio>

#include "platform/system/ProgramName.h"
#include "platform/video/PngFile.h"
#include "platform/video/PreloadQueue.h"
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
    std::string error;
    SDL_Surface* argb = nullptr;
    if (!PreloadQueue::instance().takePicture(path, argb, error)) argb = PngFile::load(path, error);
    if (!argb) std::fprintf(stderr, "%s: cannot load picture %s: %s\n", ProgramName::get(), path.c_str(), error.c_str());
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

namespace {
bool isOpaque(const SDL_Surface& pixels, const SDL_Rect& area) {
    for (int y = area.y; y < area.y + area.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels.pixels) +
                                                          y * pixels.pitch);
        for (int x = area.x; x < area.x + area.w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}
}  // namespace

int ImageStore::add(std::shared_ptr<Picture> picture, const SDL_Rect& source) {
    // A movie has no alpha: it never needs blending.
    const bool opaque = picture->movie || (picture->pixels && isOpaque(*picture->pixels, source));
    images_.push_back({std::move(picture), source, opaque});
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
