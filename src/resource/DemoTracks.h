#pragma once

#include <string>

// The demo tracks a new music folder starts with, so the first game has something to play.
// Each is copied whole or not at all; one that a full disk left out or cut short is copied
// again at a later start, and one the player removed once they were all in stays removed.
class DemoTracks {
public:
    // `made`: the music folder was just made.
    static void fill(const std::string& musicFolder, const std::string& demoTracks, bool made);
};
