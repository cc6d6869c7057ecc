#pragma once

#include "game/Task.h"

// The game's background: the catalogue's movie, looping behind everything else.
class BackGroundManager : public Task {
public:
    // Starts the movie; one already running from an earlier game goes on where it is.
    BackGroundManager();
    bool update() override { return true; }
    void draw() override;
};
