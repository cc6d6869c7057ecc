/*
 * Passes a finished game's result to the track records and stores its replay from the callback
 * given to them, which learns there whether the game set a record.
 */
#include "app/replay/GameArchive.h"

#include <cstdio>
#include <ctime>

#include "music/TrackRecords.h"
#include "platform/system/Diagnostics.h"

GameArchive::GameArchive(const std::string& replaysFolder) : replays(replaysFolder) {
    replays.removeLeftovers();
}

void GameArchive::keep(const Replay& replay, const ReplayRecorder::Outcome& outcome) const {
    // The replay first: a game killed in between leaves no record without its replay.
    TrackRecords::getInstance().offer(
        replay.audioHash, replay.trackName, outcome.stageReached, outcome.perfect,
        [&](bool setRecord) {
            std::string error;
            // A failed store is only reported: the callback returns nothing, so the records are
            // not told.
            if (!replays.store(replay, setRecord, std::time(nullptr), error))
                platform::Diagnostics::say("cannot keep this game's replay in %s: %s",
                                           replays.getFolder().c_str(), error.c_str());
        });
}
