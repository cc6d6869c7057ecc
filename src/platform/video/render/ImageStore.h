#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/video/movie/MovieStream.h"
#include "platform/video/render/ShelfPacker.h"

namespace platform {

// A rectangle in fractions of a width and height.
struct Fractions {
    float x0 = 0.0f, y0 = 0.0f, x1 = 1.0f, y1 = 1.0f;
};

// What a back end keeps of a picture it draws (a texture, premultiplied pixels), made
// when it is loaded or on its first draw. Internal to src/platform.
class PreparedPicture {
public:
    virtual ~PreparedPicture() = default;
    // The picture's pixels in `area` changed.
    virtual void update(const SDL_Rect& area) = 0;
};

// The table behind Graphics' integer handles. Handles are never reused, not even
// after a shutdown, so a stale handle stays unknown instead of naming another picture.
// Every picture lies in a page with its edge pixels repeated once around it, so
// filtering at its border sees what it would see clamped to its own edge, never a
// neighbour: a sheet's cells each get a place of their own. Internal to src/platform.
class ImageStore {
public:
    // A page of pictures, a picture of its own, a movie, or a rendered text.
    struct Picture {
        SDL_Surface* pixels = nullptr;              // ARGB8888, straight alpha; none for a movie
        std::unique_ptr<MovieStream> movie;         // shows its current frame
        std::unique_ptr<PreparedPicture> prepared;  // the back end's, made at load or first draw
        int width() const { return pixels ? pixels->w : movie->width(); }
        int height() const { return pixels ? pixels->h : movie->height(); }
        ~Picture();
    };
    struct Image {
        std::shared_ptr<Picture> picture;
        SDL_Rect source;
        bool opaque;  // no pixel of source is even partly transparent
        // Within source, the pixels that are not wholly transparent; empty if none.
        // Drawn with blending, nothing outside it shows, so nothing outside is drawn.
        SDL_Rect visible;
        Fractions cell;  // source in fractions of the picture
        // The part of the picture to draw with blending, worked out once at load for
        // nearest and for bilinear filtering (which reads one pixel further out).
        Fractions crops[2];
        const Fractions& cropFor(int filter) const { return crops[filter == 0 ? 0 : 1]; }
        mutable signed char round = -1;  // isRound's answer, once asked
    };

    static ImageStore& instance();

    // A PNG as an ARGB8888 surface (caller frees), or nullptr with the reason on stderr.
    static SDL_Surface* loadSurface(const std::string& path);

    // `area` of an ARGB8888 surface placed in a page (a shared one when it fits); `at` is
    // where its top-left pixel lies there. The caller keeps the surface.
    std::shared_ptr<Picture> place(const SDL_Surface& pixels, const SDL_Rect& area, SDL_Point* at);
    // A picture of its own (text), with its edge repeated around it; nullptr when out
    // of memory.
    static std::shared_ptr<Picture> framed(const SDL_Surface& pixels, const SDL_Rect& area,
                                           SDL_Point* at);
    static std::shared_ptr<Picture> makeMoviePicture(std::unique_ptr<MovieStream> movie);
    int add(std::shared_ptr<Picture> picture, const SDL_Rect& source);
    const Image* find(int handle) const;
    // Whether a picture looks the same at every angle (a round bullet): every back end
    // draws such a picture unturned, which also spares it the jagged edge that turning
    // without filtering gives.
    static bool isRound(const Image& image);
    void clear();
    int liveCount() const { return static_cast<int>(images_.size()); }

private:
    struct Page {
        std::shared_ptr<Picture> picture;
        ShelfPacker packer;
    };
    static void copyFramed(const SDL_Surface& from, const SDL_Rect& area, SDL_Surface& to, int x,
                           int y);

    std::vector<Image> images_;
    std::vector<Page> pages_;
    int firstHandle_ = 0;
};

}  // namespace platform
