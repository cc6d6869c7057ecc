#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

namespace platform {

// The default font, opened at each size in use. Internal to src/platform.
class FontBook {
public:
    static FontBook& instance();
    // A process that ends without the platform's shutdown still closes its fonts.
    ~FontBook() { release(); }

    // The face at `size`, or with a 1-pixel outline; nullptr without a usable font.
    TTF_Font* font(int size, bool outlined);
    bool hasFont();
    void release();

    // Looks the default face up now (any thread; the first use of a font waits for it):
    // the system's font catalogue takes a while to read.
    static void findFaceAhead();

private:
    struct Face {
        bool found = false;
        std::string path;
        int index = 0;
    };
    // Searched once per process.
    static const Face& defaultFace();
    bool ready();

    bool searched_ = false;
    bool found_ = false;
    bool ttfStarted_ = false;
    std::string path_;
    int faceIndex_ = 0;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

}  // namespace platform
