#include "game/Shot.h"

#include "platform/text/Text.h"
#include "platform/video/Graphics.h"
#include "resource/ImageBullet.h"

namespace {
constexpr int kLevelPeriod = 100;
constexpr int kCrowdedCount = 200;
}  // namespace

bool Shot::update() {
    // Bullets on their first move were created since the last update; they belong to the
    // period that starts after this update's level step. Counted in the same pass.
    int created = 0;
    for (auto it = bullets.begin(); it != bullets.end();) {
        if (it->update()) {
            if (it->getCount() == 1)
                created += it->getType() == ImageBullet::Tama ? 2 : 1;  // heavy: counts twice
            ++it;
        } else {
            it = bullets.erase(it);
        }
    }

    if (frameCount % kLevelPeriod == 0) {
        level += bulletCount < kCrowdedCount ? 1 : -1;
        bulletCount = 0;
    }
    bulletCount += created;

    frameCount += 1;
    return true;
}

void Shot::draw() {
    for (Bullet& bullet : bullets) bullet.draw();
}

void Shot::drawInfo() const {
    platform::Text::drawFormatted(0, 20, platform::Graphics::color(255, 255, 255), "[BC:%d][L:%d]",
                                  bulletCount, level);
}
