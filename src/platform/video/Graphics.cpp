/*
 * Turns picture files into integer handles and draws those handles through the render back end.
 * Loading decodes a file, gives its pixels a place in a stored picture and registers that picture
 * with the rectangle the image fills there; a movie is registered the same way and drawn by handle
 * like a still image. Blend mode and filter live in one shared draw state that goes along with
 * each draw, so they hold until changed. Loading and drawing need the render context open, while
 * image queries and PNG saving do not ask for it.
 */
#include "platform/video/Graphics.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/system/Diagnostics.h"
#include "platform/video/movie/MovieDecoder.h"
#include "platform/video/movie/MovieStream.h"
#include "platform/video/render/ImageStore.h"
#include "platform/video/render/PreloadQueue.h"
#include "platform/video/render/RenderBackend.h"
#include "platform/video/render/RenderContext.h"

namespace platform {

namespace {

bool isMovie(const std::string& path) {
    static const std::string suffix = ".ogv";
    if (path.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), path.end() - suffix.size(), [](char a, char b) {
        // Just the path's letter is lowered, as the suffix is lower case already. The cast matters
        // because tolower is undefined for most negative values.
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

int loadMovie(const std::string& path) {
    std::unique_ptr<MovieStream> movie;
    // When the queue answers for this path its result is final: a null movie from it is reported
    // as a failure, not opened again. Otherwise the file is opened here.
    if (!PreloadQueue::instance().takeMovie(path, movie)) {
        if (auto decoder = MovieDecoder::open(path))
            movie = std::make_unique<MovieStream>(std::move(decoder));
    }
    if (!movie) {
        Diagnostics::say("cannot open movie %s (missing, or not Ogg Theora 4:2:0)", path.c_str());
        return -1;
    }
    const SDL_Rect whole{0, 0, movie->width(), movie->height()};
    return ImageStore::instance().add(ImageStore::makeMoviePicture(std::move(movie)), whole);
}

// The picture to draw for a handle, with the back end open; nullptr refuses.
const ImageStore::Image* drawable(int handle) {
    if (!RenderContext::instance().isOpen()) return nullptr;
    return ImageStore::instance().find(handle);
}

}  // namespace

int Graphics::loadImage(const std::string& path) {
    if (!RenderContext::instance().isOpen()) return -1;
    if (isMovie(path)) return loadMovie(path);
    SDL_Surface* pixels = ImageStore::loadSurface(path);
    if (!pixels) return -1;
    SDL_Point at{0, 0};
    const SDL_Rect whole{0, 0, pixels->w, pixels->h};
    auto picture = ImageStore::instance().place(*pixels, whole, &at);
    SDL_FreeSurface(pixels);
    if (!picture) return -1;
    // The picture may hold the image away from its corner, so the handle records where it was
    // placed.
    return ImageStore::instance().add(std::move(picture), {at.x, at.y, whole.w, whole.h});
}

int Graphics::loadDividedImage(const std::string& path, int count, int xCount, int yCount,
                               int cellWidth, int cellHeight, int* handles) {
    if (!handles || count <= 0) return -1;
    // Done before the other checks, so a call they refuse still leaves -1 in each handle instead
    // of old values.
    std::fill(handles, handles + count, -1);
    if (xCount <= 0 || yCount <= 0 || cellWidth <= 0 || cellHeight <= 0) return -1;
    // In 64 bits: counts and sizes from a caller may multiply past int.
    if (count > std::int64_t{xCount} * yCount || !RenderContext::instance().isOpen()) return -1;
    SDL_Surface* pixels = ImageStore::loadSurface(path);
    if (!pixels) return -1;
    // The sheet may be larger than the grid but not smaller, which keeps each cell's rectangle
    // inside it.
    if (pixels->w < std::int64_t{xCount} * cellWidth ||
        pixels->h < std::int64_t{yCount} * cellHeight) {
        SDL_FreeSurface(pixels);
        return -1;
    }
    // Each cell gets a place of its own: filtered, none shows a neighbour's edge.
    int result = 0;
    for (int i = 0; i < count; ++i) {
        // Cells run left to right, then down: with 4 columns of 32 by 48 cells, i = 6 is column 2
        // of row 1, at (64, 48).
        const SDL_Rect cell{(i % xCount) * cellWidth, (i / xCount) * cellHeight, cellWidth,
                            cellHeight};
        SDL_Point at{0, 0};
        auto picture = ImageStore::instance().place(*pixels, cell, &at);
        if (!picture) {
            result = -1;
            break;
        }
        handles[i] =
            ImageStore::instance().add(std::move(picture), {at.x, at.y, cellWidth, cellHeight});
    }
    SDL_FreeSurface(pixels);
    if (result != 0) std::fill(handles, handles + count, -1);
    return result;
}

int Graphics::getImageSize(int handle, int* width, int* height) {
    const ImageStore::Image* image = ImageStore::instance().find(handle);
    if (!image) return -1;
    // The size is that of the image's own rectangle, not of the stored picture; either pointer may
    // be null.
    if (width) *width = image->source.w;
    if (height) *height = image->source.h;
    return 0;
}

int Graphics::readImagePixels(int handle, std::uint32_t* argb, int capacity) {
    const ImageStore::Image* image = ImageStore::instance().find(handle);
    if (!image || !argb || capacity < image->source.w * image->source.h) return -1;
    if (!image->picture->pixels) return -1;  // a movie keeps no pixels
    const SDL_Surface* pixels = image->picture->pixels;
    const SDL_Rect& source = image->source;
    for (int y = 0; y < source.h; ++y) {
        // Steps by the surface's pitch and starts at the image's own column, 4 bytes a pixel. The
        // output rows are packed, which is why capacity counts pixels.
        const auto* row = static_cast<const Uint8*>(pixels->pixels) +
                          (source.y + y) * pixels->pitch + source.x * 4;
        std::memcpy(argb + y * source.w, row, static_cast<std::size_t>(source.w) * 4);
    }
    return 0;
}

int Graphics::savePng(const std::string& path, const std::uint32_t* argb, int width, int height) {
    if (!argb || width <= 0 || height <= 0) return -1;
    // The surface borrows the caller's pixels, so nothing is copied here and freeing it leaves
    // them alone. The cast just meets SDL's signature, as saving reads the pixels.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(argb), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return -1;
    const int result = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    return result == 0 ? 0 : -1;
}

int Graphics::drawImage(int x, int y, int handle, bool transparent) {
    const ImageStore::Image* image = drawable(handle);
    if (!image) return -1;
    RenderContext& context = RenderContext::instance();
    return context.backend().drawImage(*image, x, y, transparent, context.drawState());
}

int Graphics::drawRotatedImage(float x, float y, double scale, double angle, int handle,
                               bool transparent, bool mirror) {
    const ImageStore::Image* image = drawable(handle);
    if (!image) return -1;
    RenderContext& context = RenderContext::instance();
    const Turn turn{x, y, scale, angle, mirror};
    // While a capture list is set, the draw is noted with the state in force now and is still
    // carried out.
    if (context.capture())
        context.capture()->push_back({image, turn, transparent, context.drawState()});
    return context.backend().drawTurned(*image, turn, transparent, context.drawState());
}

int Graphics::fillRect(int x1, int y1, int x2, int y2, Color color) {
    RenderContext& context = RenderContext::instance();
    if (!context.isOpen()) return -1;
    // The far edges are exclusive: (10, 10) to (14, 12) fills 4 by 2 pixels. An empty or reversed
    // rectangle draws nothing and counts as success.
    if (x2 <= x1 || y2 <= y1) return 0;
    return context.backend().fillRect(SDL_Rect{x1, y1, x2 - x1, y2 - y1}, color,
                                      context.drawState());
}

int Graphics::setBlendMode(int mode, int param) {
    // An unknown mode is refused before anything changes, so mode and parameter stay a matching
    // pair.
    if (mode != BlendNone && mode != BlendAlpha && mode != BlendAdd) return -1;
    DrawState& state = RenderContext::instance().drawState();
    state.blendMode = mode;
    state.blendParam = std::clamp(param, 0, 255);
    return 0;
}

int Graphics::setDrawFilter(int filter) {
    if (filter != FilterNearest && filter != FilterBilinear) return -1;
    RenderContext::instance().drawState().filter = filter;
    return 0;
}

Color Graphics::color(int r, int g, int b) {
    // Clamping keeps a value from spilling into its neighbour's bits: (300, 128, -5) gives
    // 0xFF8000. The top byte stays 0.
    auto channel = [](int v) { return static_cast<Color>(std::clamp(v, 0, 255)); };
    return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

}  // namespace platform
