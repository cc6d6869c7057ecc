#pragma once

#include <memory>

#include "app/Parameter.h"
#include "game/Task.h"
#include "music/SoundWave.h"

class EnemyManager;

// The chosen track of one game: decoding from construction on, started in the boss's first
// fighting frame, analysed in every fighting frame, stopped when the scene is left.
// Copies share the analyser.
class MusicManager : public Task {
public:
    explicit MusicManager(Parameter parameter);

    using Task::update;
    bool update() override { return true; }
    // Once per playing frame, after the bullets have been updated.
    bool update(EnemyManager* enemies);
    void draw() override;

    // Stops the track when `gameState` is Leaving.
    bool stop(int gameState);

    std::shared_ptr<SoundWave> getSoundWave() const { return soundWave; }
    int getPlayCount() const { return playCount; }
    int getMusicNum() const { return musicNum; }

private:
    int playCount = 0;
    int musicNum;
    std::shared_ptr<SoundWave> soundWave;
};
