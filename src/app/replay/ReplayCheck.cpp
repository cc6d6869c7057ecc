/*
 * Reads a running game's stage, lives and state hash, and decides which frames are checked and
 * under which stage.
 */
#include "app/replay/ReplayCheck.h"

#include <algorithm>

#include "app/GameScene.h"
#include "game/Boss.h"
#include "game/BulletManager.h"
#include "game/EnemyManager.h"
#include "game/Player.h"
#include "game/StateHash.h"

int ReplayCheck::stageOf(const GameScene& game) {
    return game.getEnemyManager()->getBoss()->getStage();
}

int ReplayCheck::livesOf(const GameScene& game) { return game.getPlayer()->getLife(); }

std::uint64_t ReplayCheck::hashOf(const GameScene& game) {
    const BulletManager& bullets = *game.getBulletManager();
    return StateHash::of(*game.getEnemyManager()->getBoss(), *game.getPlayer(),
                         *bullets.getEnemyShot(), *bullets.getPlayerShot());
}

bool ReplayCheck::isDue(int frame, int stageBefore, int stageAfter, bool gameEnded) {
    return frame % kEveryFrames == 0 || stageAfter != stageBefore || gameEnded;
}

int ReplayCheck::checkedStage(int stageBefore, int stageAfter) {
    // Going from 2 to 3 cleared stages gives stage 3, the one just cleared. Staying at 2 also
    // gives 3, now the one being played; the cap holds once all are cleared.
    if (stageAfter != stageBefore) return stageAfter;
    return std::min(stageAfter + 1, kStageCount);
}
