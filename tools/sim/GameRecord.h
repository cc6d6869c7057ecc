#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/GameScene.h"

// What a simulated game did, stage by stage, and how it ended.
class GameRecord {
public:
    static constexpr int kStages = kStageCount;

    struct Stage {
        int frames = 0;
        std::int64_t bulletsCreated = 0;  // the boss's, counted in the frame they first moved
        int mostAlive = 0;
        bool fought = false;  // level bounds only mean something once it has
        int lowestLevel = 0;
        int highestLevel = 0;
        int hits = 0;
    };

    // Before a playing frame of `game`.
    void beforeFrame(const GameScene& game);
    // After that frame.
    void afterFrame(const GameScene& game);
    void leftToTitle() { backAtTitle = true; }

    bool hasEnded() const { return ended; }
    bool isBackAtTitle() const { return backAtTitle; }
    // The report: one line per stage entered, the stage reached and how the game ended.
    std::string report(bool started, int framesRun) const;

private:
    std::array<Stage, kStages> stages{};
    int stageIndex = 0;  // the stage the present frame began in
    int lifeBefore = 0;
    int stagesEntered = 0;
    bool ended = false;
    bool backAtTitle = false;
    int finalStage = 0;
    int finalLife = 0;
};
