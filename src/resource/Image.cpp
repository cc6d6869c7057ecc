#include "resource/Image.h"

#include <string>

#include "platform/video/Graphics.h"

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
    for (int i = 0; i < kPlayerFrames; ++i)
        player[i] = Graphics::loadImage(std::string("dat/image/player/body/") + kPlayerFiles[i] + ".png");
    title = Graphics::loadImage("dat/image/board/title.png");
    boss = Graphics::loadImage("dat/image/boss/00.png");
    bossHp = Graphics::loadImage("dat/image/boss/hp.png");
    bossHpRing = Graphics::loadImage("dat/image/boss/hpRing.png");
    hitMark = Graphics::loadImage("dat/image/player/hitMark.png");
    movie = Graphics::loadImage("dat/movie/nc153131.ogv");
}
