#pragma once

#include <cstdint>
#include <memory>

#include "app/AbstractScene.h"
#include "app/GameState.h"

class BackGroundManager;
class BulletManager;
class EnemyManager;
class MusicManager;
class Out;
class Player;
class Result;

// The play screen: runs the game objects in a fixed order, shows the result over the
// frozen field once the game ends, and goes back to a fresh title when it is confirmed.
class GameScene : public AbstractScene {
public:
    using State = GameState;
    using enum GameState;

    GameScene(IOnSceneChangedListener* listener, const Parameter& parameter);
    void update() override;
    void draw() override;

    // For tests and tools.
    State getState() const { return state; }
    // The seed the game's random numbers started from.
    std::uint32_t getSeed() const { return seed; }
    int getMusicNum() const;
    std::shared_ptr<Player> getPlayer() const { return player; }
    std::shared_ptr<EnemyManager> getEnemyManager() const { return enemyManager; }
    std::shared_ptr<BulletManager> getBulletManager() const { return bulletManager; }
    std::shared_ptr<Result> getResult() const { return result; }

private:
    void updatePlaying();

    State state = Playing;
    // Before the objects: each game's chance starts afresh from a seed of its own, so a
    // replay needs only that seed.
    std::uint32_t seed;
    // Made in this order, and so destroyed in the reverse one.
    std::shared_ptr<Player> player;
    std::shared_ptr<EnemyManager> enemyManager;
    std::shared_ptr<BulletManager> bulletManager;
    std::shared_ptr<Out> out;
    std::shared_ptr<MusicManager> musicManager;
    std::shared_ptr<BackGroundManager> backGroundManager;
    std::shared_ptr<Result> result;
};
