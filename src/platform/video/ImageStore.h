#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/video/MovieStream.h"
#include "platform/video/ShelfPacker.h"
#include "platform/video/SpriteBatch.h"

namespace platform {

// The table behind Graphics' integer handles. Handles are never reused, not even
// after a shutdown, so a stale handle stays unknown instead of naming another picture.
// Internal to src/platform.
class ImageStore {
public:
    // One loaded file; divided pictures share it.
    struct Picture {
        SDL_Surface* pixels = nullptr;  // ARGB8888 copy for reading back; none for a movie
        SDL_Texture* texture = nullptr;
        SDL_Texture* opaqueTexture = nullptr;  // made on first opaque draw
        std::unique_ptr<MovieStream> movie;    // texture shows its current frame
        ~Picture();
    };
    struct Image {
        std::shared_ptr<Picture> picture;
        SDL_Rect source;
        bool opaque;  // no pixel of source is even partly transparent
        // Within source, the pixels that are not wholly transparent; empty if none.
        // Drawn with blending, nothing outside it shows, so nothing outside is drawn.
        SDL_Rect visible;
        SpriteBatch::Cell cell;  // source in texture fractions
        // The part of the picture to draw with blending, worked out once at load for
        // nearest and for bilinear filtering.
        SpriteBatch::Crop crops[2];
        const SpriteBatch::Crop& cropFor(SDL_ScaleMode filter) const {
            return crops[filter == SDL_ScaleModeNearest ? 0 : 1];
        }
    };

    static ImageStore& instance();

    // A PNG as an ARGB8888 surface (caller frees), or nullptr with the reason on stderr.
    static SDL_Surface* loadSurface(const std::string& path);

    // A picture from an ARGB8888 surface, taking ownership; nullptr without a renderer.
    std::shared_ptr<Picture> makePicture(SDL_Surface* pixels);
    // The same, but a picture that fits goes into a shared texture page, so that
    // drawing different pictures one after another can be one batch. `at` is where
    // its top-left pixel lies in the returned picture.
    std::shared_ptr<Picture> makePackedPicture(SDL_Surface* pixels, SDL_Point* at);
    // A picture whose texture follows the movie; nullptr without a renderer.
    std::shared_ptr<Picture> makeMoviePicture(std::unique_ptr<MovieStream> movie);
    int add(std::shared_ptr<Picture> picture, const SDL_Rect& source);
    const Image* find(int handle) const;
    // The texture to draw: opaqueTexture draws ignore the picture's alpha. A movie's
    // texture is brought up to its current frame first (it has no alpha).
    SDL_Texture* textureFor(const Image& image, bool transparent);
    void clear();
    int liveCount() const { return static_cast<int>(images_.size()); }

private:
    struct Page {
        std::shared_ptr<Picture> picture;
        ShelfPacker packer;
    };
    bool copyIntoPage(Page& page, const SDL_Surface& pixels, SDL_Point* at);

    std::vector<Image> images_;
    std::vector<Page> pages_;
    int firstHandle_ = 0;
};

}  // namespace platform
