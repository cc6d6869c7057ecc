#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/GameState.h"
#include "pattern/BandTally.h"

class GameScene;

// The boss's bullets of a simulated game by the band whose burst made them, stage by stage.
class BandRecord {
public:
    static constexpr int kStages = kStageCount;

    // Around each playing frame of `game`.
    void beforeFrame(const GameScene& game);
    void afterFrame();

    // One line per stage entered, and the whole game's sums.
    std::string report() const;

private:
    using Counts = std::array<std::int64_t, BandTally::SOURCES>;
    static Counts tally();

    std::array<Counts, kStages> stages{};
    std::array<int, kStages> patterns{};
    Counts before{};
    int stageIndex = 0;
    int stagesEntered = 0;
};
