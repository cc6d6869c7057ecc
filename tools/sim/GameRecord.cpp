/*
 * Tallies a game stage by stage from pairs of calls around each playing frame, then words the
 * totals as text. beforeFrame() notes the stage and life the frame starts with, and afterFrame()
 * books the results against them, so a frame that changes stage still counts for the one it began
 * in. Once the game is seen outside Playing, the final stage and life stay fixed for report().
 */
#include "GameRecord.h"

#include <algorithm>
#include <cstdio>

#include "app/GameScene.h"
#include "game/Boss.h"
#include "game/BulletManager.h"
#include "game/EnemyManager.h"
#include "game/Player.h"

namespace {
constexpr int kFullLives = 2;

std::string format(const char* pattern, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}
}  // namespace

void GameRecord::beforeFrame(const GameScene& game) {
    // The boss's stage can reach kStages, one past the last slot, so it is capped to stay inside
    // the array.
    stageIndex = std::min(game.getEnemyManager()->getBoss()->getStage(), kStages - 1);
    stagesEntered = std::max(stagesEntered, stageIndex + 1);
    lifeBefore = game.getPlayer()->getLife();
}

void GameRecord::afterFrame(const GameScene& game) {
    Stage& stage = stages[static_cast<std::size_t>(stageIndex)];
    const Boss& boss = *game.getEnemyManager()->getBoss();
    const Shot& bullets = *game.getBulletManager()->getEnemyShot();
    ++stage.frames;
    int alive = 0;
    for (const Bullet& bullet : bullets.getBullets()) {
        ++alive;
        // Only bullets still listed after the frame are seen here.
        if (bullet.getCount() == 1) ++stage.bulletsCreated;
    }
    stage.mostAlive = std::max(stage.mostAlive, alive);
    // The group steps its level only while the boss fights.
    if (boss.getState() == Boss::Fighting) {
        const int level = bullets.getLevel();
        // The first fighting frame sets both bounds; otherwise the initial 0 would stay as the
        // lowest level.
        stage.lowestLevel = stage.fought ? std::min(stage.lowestLevel, level) : level;
        stage.highestLevel = stage.fought ? std::max(stage.highestLevel, level) : level;
        stage.fought = true;
    }
    // One frame adds at most one hit, however far the life falls.
    if (game.getPlayer()->getLife() < lifeBefore) ++stage.hits;
    if (!ended) {
        // Taken uncapped, unlike stageIndex, because report() tells a cleared game by finalStage
        // == kStages. The frame that ends the game is still taken in, as ended is set last.
        finalStage = boss.getStage();
        finalLife = game.getPlayer()->getLife();
        ended = game.getState() != GameScene::Playing;
    }
}

std::string GameRecord::report(bool started, int framesRun) const {
    std::string text;
    for (int i = 0; i < stagesEntered; ++i) {
        const Stage& s = stages[static_cast<std::size_t>(i)];
        const std::string levels = s.fought ? format("%d to %d", s.lowestLevel, s.highestLevel)
                                            : std::string("- (no fight)");
        text +=
            format("stage %d: frames %d, bullets created %lld, most alive %d, level %s, hits %d\n",
                   i + 1, s.frames, static_cast<long long>(s.bulletsCreated), s.mostAlive,
                   levels.c_str(), s.hits);
    }
    if (!started) {
        text += format("no game started in %d frames\n", framesRun);
        return text;
    }
    text += format("stage reached: Lv%d\n", finalStage);
    if (!ended) {
        text += format("game not over after %d frames\n", framesRun);
        return text;
    }
    std::string how;
    if (finalStage == kStages)
        how = finalLife == kFullLives ? "all ten stages cleared without losing a life (PERFECT！)"
              : finalLife < 0         ? "all ten stages cleared as the last life was lost"
                                      : "all ten stages cleared (CONGRATULATIONS！)";
    else
        how = "no lives left";
    text += "game ended: " + how + "\n";
    text += backAtTitle ? format("back at the title after %d frames\n", framesRun)
                        : format("result still shown after %d frames\n", framesRun);
    return text;
}
