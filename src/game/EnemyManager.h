#pragma once

#include <memory>

#include "game/Boss.h"
#include "game/Task.h"

// The enemy side of a play: owns the one boss. Copies share it.
class EnemyManager : public Task {
public:
    EnemyManager();

    bool update() override;
    void draw() override;

    std::shared_ptr<Boss> getBoss() const { return boss; }

private:
    std::shared_ptr<Boss> boss;
};
