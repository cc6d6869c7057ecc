/*
 * Keeps the game's pictures and hands out integer handles for them. Small pictures are packed with
 * place() into shared pages and large ones get a surface of their own; add() then records an image
 * as a rectangle of such a picture, with the facts drawing needs: its opacity, visible part and
 * texture fractions. find() turns a handle back into its image. Work already queued in
 * RenderContext may read these pixels, so it is flushed before a page in use changes and before
 * clear() drops everything.
 */
#include "platform/video/render/ImageStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/system/Diagnostics.h"
#include "platform/video/render/PngFile.h"
#include "platform/video/render/PreloadQueue.h"
#include "platform/video/render/Premultiplied.h"
#include "platform/video/render/RenderContext.h"
#include "platform/video/render/TurnedSampler.h"

namespace platform {

ImageStore::Picture::~Picture() {
    prepared.reset();  // before the pixels it was made from
    if (pixels) SDL_FreeSurface(pixels);
}

ImageStore& ImageStore::instance() {
    static ImageStore store;
    return store;
}

SDL_Surface* ImageStore::loadSurface(const std::string& path) {
    std::string error;
    SDL_Surface* argb = nullptr;
    // When takePicture() returns true its answer stands, even a null surface: the error is then
    // reported without a second try from disk.
    if (!PreloadQueue::instance().takePicture(path, argb, error)) argb = PngFile::load(path, error);
    if (!argb) Diagnostics::say("cannot load picture %s: %s", path.c_str(), error.c_str());
    return argb;
}

namespace {
constexpr int kPageSize = 1024;
// A filter that reads one pixel past an edge thus meets the picture's own colour and not its
// neighbour's on the page.
constexpr int kFrame = 1;  // pixels around each picture, its own edge repeated

SDL_Surface* blankSurface(int width, int height) {
    // SDL clears a new surface: every pixel starts wholly transparent.
    return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
}
}  // namespace

// Clamping repeats the edge pixels: for an area 3 wide, columns 0 to 4 read pixels 0, 0, 1, 2, 2.
// The area must be at least 1x1, both surfaces 32-bit, and the target needs room for the area plus
// the frame on each side.
void ImageStore::copyFramed(const SDL_Surface& from, const SDL_Rect& area, SDL_Surface& to, int x,
                            int y) {
    for (int row = 0; row < area.h + 2 * kFrame; ++row) {
        const auto* in = reinterpret_cast<const Uint32*>(
                             static_cast<const Uint8*>(from.pixels) +
                             (area.y + std::clamp(row - kFrame, 0, area.h - 1)) * from.pitch) +
                         area.x;
        auto* out =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(to.pixels) + (y + row) * to.pitch) + x;
        for (int column = 0; column < area.w + 2 * kFrame; ++column)
            out[column] = in[std::clamp(column - kFrame, 0, area.w - 1)];
    }
}

// A surface for this picture alone, for sizes that no page can hold.
std::shared_ptr<ImageStore::Picture> ImageStore::framed(const SDL_Surface& pixels,
                                                        const SDL_Rect& area, SDL_Point* at) {
    SDL_Surface* surface = blankSurface(area.w + 2 * kFrame, area.h + 2 * kFrame);
    if (!surface) return nullptr;
    copyFramed(pixels, area, *surface, 0, 0);
    auto picture = std::make_shared<Picture>();
    picture->pixels = surface;
    *at = SDL_Point{kFrame, kFrame};
    return picture;
}

std::shared_ptr<ImageStore::Picture> ImageStore::place(const SDL_Surface& pixels,
                                                       const SDL_Rect& area, SDL_Point* at) {
    const int width = area.w + 2 * kFrame;
    const int height = area.h + 2 * kFrame;
    // The frame counts too: a picture 1022 wide just fits a page, one of 1023 gets its own
    // surface.
    if (width > kPageSize || height > kPageSize) return framed(pixels, area, at);
    int x = 0;
    int y = 0;
    Page* page = nullptr;
    // The first page with room takes the picture, so gaps in older pages fill up before a new page
    // is made.
    for (Page& candidate : pages_)
        if (candidate.packer.place(width, height, &x, &y)) {
            page = &candidate;
            break;
        }
    if (!page) {
        SDL_Surface* surface = blankSurface(kPageSize, kPageSize);
        if (!surface) return nullptr;
        auto picture = std::make_shared<Picture>();
        picture->pixels = surface;
        pages_.push_back({picture, ShelfPacker(kPageSize, kPageSize)});
        page = &pages_.back();
        page->packer.place(width, height, &x, &y);
    }
    copyFramed(pixels, area, *page->picture->pixels, x, y);
    if (page->picture->prepared) {
        // Queued drawing may use this page: it goes first.
        RenderContext::instance().flush();
        // Only the new rectangle, frame included, is brought up to date; the rest of the page has
        // not changed.
        page->picture->prepared->update(SDL_Rect{x, y, width, height});
    }
    *at = SDL_Point{x + kFrame, y + kFrame};
    return page->picture;
}

// Such a picture has no pixels, which is how add() and isRound() tell a movie.
std::shared_ptr<ImageStore::Picture> ImageStore::makeMoviePicture(
    std::unique_ptr<MovieStream> movie) {
    auto picture = std::make_shared<Picture>();
    picture->movie = std::move(movie);
    return picture;
}

namespace {
struct Coverage {
    bool opaque = true;            // every pixel fully covers
    SDL_Rect visible{0, 0, 0, 0};  // the pixels that show at all, relative to the area
};

// Scans every pixel and widens the bounds around those with any alpha. If only (1,2) and (2,2)
// show in a 4x4 area, visible is {1, 2, 2, 1}. When nothing shows, right stays -1 and visible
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

// The visible part of a picture of size w x h, `margin` pixels wider, in fractions of it.
Fractions cropOf(const SDL_Rect& visible, int w, int h, int margin) {
    if (w <= 0 || h <= 0) return {};
    const float width = static_cast<float>(w);
    const float height = static_cast<float>(h);
    // With w = 10, visible pixels 2 to 5 and a margin of 1, the crop runs from 0.1 to 0.7. The
    // bounds keep it inside the picture.
    return {static_cast<float>(std::max(0, visible.x - margin)) / width,
            static_cast<float>(std::max(0, visible.y - margin)) / height,
            static_cast<float>(std::min(w, visible.x + visible.w + margin)) / width,
            static_cast<float>(std::min(h, visible.y + visible.h + margin)) / height};
}
}  // namespace

int ImageStore::add(std::shared_ptr<Picture> picture, const SDL_Rect& source) {
    // A movie has no alpha: it never needs blending.
    Coverage coverage{true, SDL_Rect{0, 0, source.w, source.h}};
    if (picture->pixels) coverage = coverageOf(*picture->pixels, source);
    const auto width = static_cast<float>(picture->width());
    const auto height = static_cast<float>(picture->height());
    // These are fractions of the whole picture, which may be a shared page, while the crops below
    // are fractions of the image itself.
    const Fractions cell{static_cast<float>(source.x) / width,
                         static_cast<float>(source.y) / height,
                         static_cast<float>(source.x + source.w) / width,
                         static_cast<float>(source.y + source.h) / height};
    const Fractions nearest = cropOf(coverage.visible, source.w, source.h, 0);
    // Bilinear filtering spreads a visible pixel into its neighbour, so one more pixel on each
    // side has to be drawn.
    const Fractions bilinear = cropOf(coverage.visible, source.w, source.h, 1);
    images_.push_back(
        {std::move(picture), source, coverage.opaque, coverage.visible, cell, {nearest, bilinear}});
    return firstHandle_ + static_cast<int>(images_.size()) - 1;
}

// Handles given out before the last clear() lie below firstHandle_ and give null, as do those not
// yet given out.
const ImageStore::Image* ImageStore::find(int handle) const {
    if (handle < firstHandle_) return nullptr;
    const auto index = static_cast<std::size_t>(handle - firstHandle_);
    return index < images_.size() ? &images_[index] : nullptr;
}

// Worked out on the first call and remembered, since it reads every pixel: round is negative until
// then, afterwards 0 or 1. A movie is not round.
bool ImageStore::isRound(const Image& image) {
    if (image.round >= 0) return image.round == 1;
    bool round = false;
    if (image.picture->pixels) {
        const SDL_Surface& pixels = *image.picture->pixels;
        std::vector<std::uint32_t> premultiplied(static_cast<std::size_t>(image.source.w) *
                                                 image.source.h);
        premultiplyRows(static_cast<const std::uint8_t*>(pixels.pixels) +
                            image.source.y * pixels.pitch + image.source.x * 4,
                        pixels.pitch, reinterpret_cast<std::uint8_t*>(premultiplied.data()),
                        image.source.w * 4, image.source.w, image.source.h);
        round = TurnedSampler::looksTheSameTurned(
            {premultiplied.data(), image.source.w, image.source.w, image.source.h, false});
    }
    image.round = round ? 1 : 0;
    return round;
}

void ImageStore::clear() {
    // Queued drawing is handed over while what it draws from still exists.
    RenderContext::instance().flush();
    // Moves past all the handles in use, so an old handle cannot name a new image: five images
    // from handle 1 make the next one 6. It must read the count before the list is emptied.
    firstHandle_ += static_cast<int>(images_.size());
    images_.clear();
    pages_.clear();
}

}  // namespace platform
