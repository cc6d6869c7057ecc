#pragma once

#include <optional>
#include <string>

#include "app/replay/Replay.h"

// A replay file checked all the way before anything plays: it reads whole, its track is in
// the music folder, and that track decodes to the very audio it was recorded with.
struct PlayableReplay {
    Replay replay;
    std::string trackPath;

    // nullopt with `reason` saying why ("it is cut short (120 of 4032 bytes)").
    static std::optional<PlayableReplay> open(const std::string& path,
                                              const std::string& musicFolder, std::string& reason);
    // The one line that says so: "cannot play the replay \"FILE\": REASON".
    static std::string refusal(const std::string& file, const std::string& reason);
};
