/*
 * Turns ARGB pixels and movies into textures and gives out integer handles for rectangles of them.
 * A surface goes through makePicture() or makePackedPicture(), a movie through makeMoviePicture();
 * add() then measures the rectangle and appends an Image, find() looks a handle up and
 * textureFor() picks the texture to draw. Images share their Picture, which owns its surface and
 * textures and dies with the last reference. Sprites still queued may refer to a texture, so they
 * are flushed before a page or movie frame changes and before clear() drops the pictures.
 */
#include "platform/video/ImageStore.h"

#include <algorithm>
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
    // A true result from the queue is final: if it comes with a null surface, the file is not read
    // a second time and the queue's error is the one reported.
    if (!PreloadQueue::instance().takePicture(path, argb, error)) argb = PngFile::load(path, error);
    if (!argb)
        std::fprintf(stderr, "%s: cannot load picture %s: %s\n", ProgramName::get(), path.c_str(),
                     error.c_str());
    return argb;
}

std::shared_ptr<ImageStore::Picture> ImageStore::makePicture(SDL_Surface* pixels) {
    auto picture = std::make_shared<Picture>();
    // Ownership passes before anything can fail: on the early returns below, the Picture's
    // destructor frees the surface, so the caller must not.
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

namespace {
constexpr int kPageSize = 1024;
// Each picture's edge pixels repeated around it: filtering at its border then sees
// what it would see in a texture of its own (clamped to the edge), not a neighbour.
constexpr int kPadding = 1;
}  // namespace

std::shared_ptr<ImageStore::Picture> ImageStore::makePackedPicture(SDL_Surface* pixels,
                                                                   SDL_Point* at) {
    *at = SDL_Point{0, 0};
    // The padding counts too: 1022 pixels plus one on each side just fills a page, while 1023
    // needs a texture of its own, with `at` left at (0, 0).
    if (pixels->w + 2 * kPadding > kPageSize || pixels->h + 2 * kPadding > kPageSize)
        return makePicture(pixels);
    for (Page& page : pages_) {
        if (copyIntoPage(page, *pixels, at)) {
            SDL_FreeSurface(pixels);
            return page.picture;
        }
    }
    SDL_Surface* blank =
        SDL_CreateRGBSurfaceWithFormat(0, kPageSize, kPageSize, 32, SDL_PIXELFORMAT_ARGB8888);
    auto page = blank ? makePicture(blank) : nullptr;
    // Without a page the picture falls back to a texture of its own. makePicture() takes the
    // surface over, which is why only the packed paths free it here.
    if (!page) return makePicture(pixels);
    pages_.push_back({page, ShelfPacker(kPageSize, kPageSize)});
    if (!copyIntoPage(pages_.back(), *pixels, at)) return makePicture(pixels);
    SDL_FreeSurface(pixels);
    return page;
}

// Writes the padded picture into both the page's surface and its texture. The two have to match
// because coverageOf() and the opaque copy read the surface. False means there was no room, and
// `at` is unchanged.
bool ImageStore::copyIntoPage(Page& page, const SDL_Surface& pixels, SDL_Point* at) {
    const int width = pixels.w + 2 * kPadding;
    const int height = pixels.h + 2 * kPadding;
    int x = 0;
    int y = 0;
    if (!page.packer.place(width, height, &x, &y)) return false;
    // Queued sprites may use this page: they go first.
    RenderContext::instance().flushSprites();
    SDL_Surface& target = *page.picture->pixels;
    auto rowOf = [](const SDL_Surface& surface, int row) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) + row * surface.pitch);
    };
    for (int row = 0; row < height; ++row) {
        // Clamping repeats the edges: for a picture 3 rows high the 5 padded rows read source rows
        // 0, 0, 1, 2, 2. Columns work the same way.
        const Uint32* from = rowOf(pixels, std::clamp(row - kPadding, 0, pixels.h - 1));
        Uint32* to = rowOf(target, y + row) + x;
        for (int column = 0; column < width; ++column)
            to[column] = from[std::clamp(column - kPadding, 0, pixels.w - 1)];
    }
    const SDL_Rect area{x, y, width, height};
    // The pointer starts at the place's first pixel but the pitch is the whole page's, so SDL
    // steps over the neighbours from row to row.
    if (SDL_UpdateTexture(page.picture->texture, &area, rowOf(target, y) + x, target.pitch) != 0)
        std::fprintf(stderr, "Cannot update a texture page: %s\n", SDL_GetError());
    // Made again from the page's pixels on the next opaque draw.
    if (page.picture->opaqueTexture) SDL_DestroyTexture(page.picture->opaqueTexture);
    page.picture->opaqueTexture = nullptr;
    *at = SDL_Point{x + kPadding, y + kPadding};
    return true;
}

std::shared_ptr<ImageStore::Picture> ImageStore::makeMoviePicture(
    std::unique_ptr<MovieStream> movie) {
    SDL_Renderer* renderer = RenderContext::instance().renderer();
    if (!renderer) return nullptr;
    // Frames arrive converted to RGB: drawing them is a plain copy.
    auto picture = std::make_shared<Picture>();
    picture->texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          movie->width(), movie->height());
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
struct Coverage {
    bool opaque = true;            // every pixel fully covers
    SDL_Rect visible{0, 0, 0, 0};  // the pixels that show at all, relative to the area
};

// The bounds start inside out, so the first pixel with any alpha sets all four: if only (2, 1)
// shows in a 4 x 4 area, visible becomes {2, 1, 1, 1}. If none shows, right stays -1 and visible
// stays empty.
Coverage coverageOf(const SDL_Surface& pixels, const SDL_Rect& area) {
    Coverage coverage;
    int left = area.w;
    int top = area.h;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < area.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels.pixels) +
                                                          (area.y + y) * pixels.pitch) +
                          area.x;
        for (int x = 0; x < area.w; ++x) {
            const Uint32 alpha = row[x] >> 24;
            if (alpha != 0xFF) coverage.opaque = false;
            if (alpha == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right >= 0) coverage.visible = SDL_Rect{left, top, right - left + 1, bottom - top + 1};
    return coverage;
}

// The visible part of a picture of size w x h, `margin` texels wider, in fractions of it.
SpriteBatch::Crop cropOf(const SDL_Rect& visible, int w, int h, int margin) {
    // For visible {2, 1, 1, 1} in a 4 x 4 picture, margin 0 gives 0.5, 0.25, 0.75, 0.5 and margin
    // 1 gives 0.25, 0, 1, 0.75; the clamps keep the margin inside the picture.
    if (w <= 0 || h <= 0) return {};
    const float width = static_cast<float>(w);
    const float height = static_cast<float>(h);
    return {static_cast<float>(std::max(0, visible.x - margin)) / width,
            static_cast<float>(std::max(0, visible.y - margin)) / height,
            static_cast<float>(std::min(w, visible.x + visible.w + margin)) / width,
            static_cast<float>(std::min(h, visible.y + visible.h + margin)) / height};
}
}  // namespace

int ImageStore::add(std::shared_ptr<Picture> picture, const SDL_Rect& source) {
    // A movie has no alpha: it never needs blending.
    Coverage coverage{true, SDL_Rect{0, 0, source.w, source.h}};
    // Measured on the source rectangle alone, so a packed picture is not judged by its neighbours
    // in the page.
    if (!picture->movie && picture->pixels) coverage = coverageOf(*picture->pixels, source);
    const float width =
        static_cast<float>(picture->pixels ? picture->pixels->w : picture->movie->width());
    const float height =
        static_cast<float>(picture->pixels ? picture->pixels->h : picture->movie->height());
    // Fractions of the whole texture, unlike the crops, which are fractions of the source
    // rectangle: a 64-wide source at x = 256 in a 1024 page spans 0.25 to 0.3125.
    const SpriteBatch::Cell cell{static_cast<float>(source.x) / width,
                                 static_cast<float>(source.y) / height,
                                 static_cast<float>(source.x + source.w) / width,
                                 static_cast<float>(source.y + source.h) / height};
    // Bilinear filtering reads one texel further out than nearest.
    const SpriteBatch::Crop nearest = cropOf(coverage.visible, source.w, source.h, 0);
    const SpriteBatch::Crop bilinear = cropOf(coverage.visible, source.w, source.h, 1);
    images_.push_back(
        {std::move(picture), source, coverage.opaque, coverage.visible, cell, {nearest, bilinear}});
    return firstHandle_ + static_cast<int>(images_.size()) - 1;
}

// The lower check also refuses -1 and keeps the subtraction from going negative before the cast.
// The pointer leads into images_, so the next add() or clear() can leave it dangling.
const ImageStore::Image* ImageStore::find(int handle) const {
    if (handle < firstHandle_) return nullptr;
    const auto index = static_cast<std::size_t>(handle - firstHandle_);
    return index < images_.size() ? &images_[index] : nullptr;
}

SDL_Texture* ImageStore::textureFor(const Image& image, bool transparent) {
    Picture& picture = *image.picture;
    if (picture.movie) {
        // Queued sprites showing this movie keep the frame they were drawn with.
        RenderContext::instance().flushSprites();
        picture.movie->refresh(picture.texture);
        return picture.texture;
    }
    if (transparent) return picture.texture;
    // Built once per Picture, so one copy serves the images of a shared page until that page gains
    // another picture. On failure the field stays null and the next opaque draw tries again.
    if (!picture.opaqueTexture) {
        SDL_Surface* opaque = SDL_DuplicateSurface(picture.pixels);
        if (!opaque) return nullptr;
        auto* argb = static_cast<Uint32*>(opaque->pixels);
        const int rowLength = opaque->pitch / 4;
        // Only the alpha byte changes: a wholly transparent 0x00123456 becomes 0xFF123456 and
        // shows its stored colour.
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
    // Queued sprites are handed over while their textures still exist.
    RenderContext::instance().flushSprites();
    // Must come before the list is emptied, as the count is taken from it: 10 with 4 images
    // becomes 14, and find() refuses 10 to 13 from then on.
    firstHandle_ += static_cast<int>(images_.size());
    images_.clear();
    pages_.clear();
}

}  // namespace platform
