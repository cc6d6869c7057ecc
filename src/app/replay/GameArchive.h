#pragma once

#include <string>

#include "app/replay/ReplayArchive.h"
#include "app/replay/ReplayRecorder.h"

// What the game keeps of each finished game: its track's record, when it beat it, and its
// replay, the replay first. A failure to write either is said once on stderr and the game goes
// on.
class GameArchive {
public:
    // Removes what writes killed in an earlier run left in the folder.
    explicit GameArchive(const std::string& replaysFolder);
    void keep(const Replay& replay, const ReplayRecorder::Outcome& outcome) const;

private:
    ReplayArchive replays;
};
