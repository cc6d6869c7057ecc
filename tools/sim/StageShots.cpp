/*
 * Holds one picture per stage, replaced whenever a later frame has more boss bullets, and writes
 * them out on save().
 */
#include "StageShots.h"

#include <algorithm>

#include "app/GameScene.h"
#include "game/Boss.h"
#include "game/BulletManager.h"
#include "game/EnemyManager.h"
#include "platform/video/Graphics.h"
#include "platform/video/Window.h"

void StageShots::afterFrame(const GameScene& game) {
    const int stage = std::min(game.getEnemyManager()->getBoss()->getStage(), kStages - 1);
    const int alive =
        static_cast<int>(game.getBulletManager()->getEnemyShot()->getBullets().size());
    const auto index = static_cast<std::size_t>(stage);
    // A tie keeps the earlier picture, and a stage without bullets gets none.
    if (alive <= mostAlive[index]) return;
    // The count rises only after a successful read, so a failed one does not block later frames.
    if (platform::Window::readPixels(pictures[index])) mostAlive[index] = alive;
}

bool StageShots::save() const {
    bool saved = true;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].empty()) continue;
        const std::string path = folder + "/stage-" + std::to_string(i + 1) + ".png";
        // Saving comes before `saved` in the condition, so one failure does not skip the remaining
        // pictures.
        saved = platform::Graphics::savePng(path, pictures[i].data(), platform::Window::width(),
                                            platform::Window::height()) == 0 &&
                saved;
    }
    return saved;
}
