#include "resource/Image.h"

#include <string>
#include <vector>

#include "platform/video/Graphics.h"
#include "resource/StartupLoad.h"

using platform::Graphics;

namespace {
// Index order is the one the player's animation picks frames by.
constexpr const char* kPlayerFiles[Image::kPlayerFrames] = {
    "seishi1",    "seishi2",    "seishi3",    "hidari2-1", "hidari2-2", "hidari2-3",
    "migi2-1",    "migi2-2",    "migi2-3",    "shita2-1",  "shita2-2",  "shita2-3",
    "ue2-1",      "ue2-2",      "ue2-3",      "hidari1-1", "hidari1-2", "hidari1-3",
    "migi1-1",    "migi1-2",    "migi1-3",    "shita1",    "ue1",
};
}  // namespace

Image::Image() {
    std::vector<StartupPicture> pictures;
    for (int i = 0; i < kPlayerFrames; ++i)
        pictures.push_back({&player[i], std::string("dat/image/player/body/") + kPlayerFiles[i] + ".png"});
    pictures.push_back({&title, "dat/image/board/title.png"});
    pictures.push_back({&boss, "dat/image/boss/00.png"});
    pictures.push_back({&bossHp, "dat/image/boss/hp.png"});
    pictures.push_back({&bossHpRing, "dat/image/boss/hpRing.png"});
    pictures.push_back({&hitMark, "dat/image/player/hitMark.png"});
    pictures.push_back({&movie, "dat/movie/nc153131.ogv"});
    StartupLoad::run(pictures, Graphics::loadImage);
}
