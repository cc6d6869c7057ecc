#include "music/MusicManager.h"

#include "app/GameState.h"
#include "game/EnemyManager.h"
#include "music/Music.h"

MusicManager::MusicManager(Parameter parameter) : musicNum(parameter.get("MusicNum")) {
    // Decoded while the boss flies in; the first fighting frame waits for the rest.
    Music::getInstance().loadSound(musicNum);
    soundWave = std::make_shared<SoundWave>();
}

bool MusicManager::update(EnemyManager* enemies) {
    // Started once per game, in the boss's first fighting frame; looped from then on. Only
    // this frame may wait for the decoding, so every run plays the same frames.
    if (enemies->getBoss()->getState() == Boss::Fighting && playCount == 0) {
        Music::getInstance().play(musicNum);
        playCount += 1;
    }
    if (enemies->getBoss()->getState() == Boss::Fighting) soundWave->update();
    return true;
}

void MusicManager::draw() { soundWave->draw(); }

bool MusicManager::stop(int gameState) {
    if (gameState == Leaving) Music::getInstance().stop(musicNum);
    return true;
}
