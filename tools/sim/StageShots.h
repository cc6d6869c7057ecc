#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GameState.h"

class GameScene;

// Pictures of a simulated game: for each stage, the frame with the most boss bullets,
// written as FOLDER/stage-N.png at the end.
class StageShots {
public:
    static constexpr int kStages = kStageCount;

    explicit StageShots(std::string folder) : folder(std::move(folder)) {}

    // After a playing frame has been drawn.
    void afterFrame(const GameScene& game);
    // false when a picture could not be written.
    bool save() const;

private:
    std::string folder;
    std::array<int, kStages> mostAlive{};
    std::array<std::vector<std::uint32_t>, kStages> pictures;
};
