#include "app/GameScene.h"

#include "game/Boss.h"
#include "game/BulletManager.h"
#include "game/EnemyManager.h"
#include "game/Out.h"
#include "game/Player.h"
#include "music/MusicManager.h"
#include "platform/system/Random.h"
#include "view/BackGroundManager.h"
#include "view/Result.h"

namespace {
std::uint32_t startChance() {
    const std::uint32_t seed = platform::Random::gameSeed();
    platform::Random::restart(seed);
    return seed;
}
}  // namespace

GameScene::GameScene(IOnSceneChangedListener* listener, const Parameter& parameter)
    : AbstractScene(listener, parameter),
      seed(startChance()),
      player(std::make_shared<Player>()),
      enemyManager(std::make_shared<EnemyManager>()),
      bulletManager(std::make_shared<BulletManager>()),
      out(std::make_shared<Out>()),
      musicManager(std::make_shared<MusicManager>(parameter)),
      backGroundManager(std::make_shared<BackGroundManager>()),
      result(std::make_shared<Result>()) {}

int GameScene::getMusicNum() const { return musicManager->getMusicNum(); }

void GameScene::update() {
    switch (state) {
    case Playing:
        updatePlaying();
        break;
    case ShowingResult:
        result->update(state);
        break;
    case Leaving:
        musicManager->stop(state);
        // Clearing the stack destroys this scene: nothing of it may be touched afterwards.
        listener->onSceneChanged(Title, Parameter(), true);
        break;
    }
}

void GameScene::updatePlaying() {
    // The pattern routines, inside updateShots, read the analysis that the music manager
    // made in the previous frame; the judge sees everything after this frame's moves.
    player->update();
    enemyManager->update();
    bulletManager->updateShots(*enemyManager, *player, *musicManager);
    out->judge(*bulletManager, *player, *enemyManager);
    musicManager->update(enemyManager.get());
    if (player->getLife() == -1) state = ShowingResult;
    if (enemyManager->getBoss()->getStage() == kStageCount) state = ShowingResult;
}

void GameScene::draw() {
    switch (state) {
    case Playing:
        backGroundManager->draw();
        player->draw();
        enemyManager->draw();
        bulletManager->draw();
        musicManager->draw();
        break;
    case ShowingResult:
        // Bullets are hidden behind the result.
        backGroundManager->draw();
        player->draw();
        enemyManager->draw();
        result->draw(*enemyManager, *player);
        break;
    case Leaving:
        break;
    }
}
