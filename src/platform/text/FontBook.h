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

private:
    bool ready();
    static bool findDefaultFace(std::string& path, int& index);

    bool searched_ = false;
    bool found_ = false;
    bool ttfStarted_ = false;
    std::string path_;
    int faceIndex_ = 0;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

}  // namespace platform
