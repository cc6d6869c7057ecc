#pragma once

#include <optional>
#include <string>

#include "app/replay/Replay.h"

// A replay file checked all the way before anything plays: it reads whole, its track is in
// the music folder (by its file name, or, when no file has that name any more, by the audio
// it was recorded with: the folder's tracks are decoded until one holds the same audio), and
// that track decodes to the very audio it was recorded with.
struct PlayableReplay {
    Replay replay;
    std::string trackPath;
    // Set when the recorded file name was not there and the same audio was found under
    // another: one line that says which track plays.
    std::string notice;

    // nullopt with `reason` saying why ("it is cut short (120 of 4032 bytes)").
    static std::optional<PlayableReplay> open(const std::string& path,
                                              const std::string& musicFolder, std::string& reason);
    // The one line that says so: "cannot play the replay \"FILE\": REASON".
    static std::string refusal(const std::string& file, const std::string& reason);
};
