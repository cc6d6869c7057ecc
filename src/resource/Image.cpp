/*
 * Names the picture and movie files and loads them into the handle fields at start-up. files()
 * gives the paths in a fixed order and reload() pairs them with the fields purely by position, so
 * the two must change together. The constructor goes through reload() as well, so a later reload
 * refills the same instance.
 */
#include "resource/Image.h"

#include <string>
#include <vector>

#include "platform/video/Graphics.h"
#include "resource/StartupLoad.h"

using platform::Graphics;

namespace {
// Index order is the one the player's animation picks frames by.
constexpr const char* kPlayerFiles[Image::kPlayerFrames] = {
    "seishi1", "seishi2", "seishi3", "hidari2-1", "hidari2-2", "hidari2-3",
    "migi2-1", "migi2-2", "migi2-3", "shita2-1",  "shita2-2",  "shita2-3",
    "ue2-1",   "ue2-2",   "ue2-3",   "hidari1-1", "hidari1-2", "hidari1-3",
    "migi1-1", "migi1-2", "migi1-3", "shita1",    "ue1",
};
}  // namespace

std::vector<std::string> Image::files() {
    std::vector<std::string> paths;
    for (const char* name : kPlayerFiles)
        paths.push_back(std::string("dat/image/player/body/") + name + ".png");
    for (const char* path :
         {"dat/image/board/title.png", "dat/image/boss/00.png", "dat/image/boss/hp.png",
          "dat/image/boss/hpRing.png", "dat/image/player/hitMark.png", "dat/movie/nc153131.ogv"})
        paths.emplace_back(path);
    return paths;
}

Image::Image() { reload(); }

void Image::reload() {
    // files() lists them in the order of the fields.
    const std::vector<std::string> paths = files();
    std::vector<StartupPicture> pictures;
    auto next = paths.begin();
    for (int& frame : player) pictures.push_back({&frame, *next++});
    // The player frames have used up the first 23 paths, so `next` stands at title.png here. A
    // handle without a path of its own would read past the end of `paths`.
    for (int* handle : {&title, &boss, &bossHp, &bossHpRing, &hitMark, &movie})
        pictures.push_back({handle, *next++});
    StartupLoad::run(pictures, Graphics::loadImage);
}
