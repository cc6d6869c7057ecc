#pragma once

#include <cstdint>
#include <optional>
#include <string>

// kestrava-sim --track FILE|FOLDER --seed N --frames N (--bot | --script FILE) [--shots DIR]
//              [--games N] [--timing] [--record FILE | --keep]
// kestrava-sim --replay FILE [--shots DIR] [--timing | --video OUT [--video-size WxH]]
// kestrava-sim --help | --version
struct SimOptions {
    std::string track;  // a file, or a folder whose tracks the games take in turn
    std::uint32_t seed = 0;
    int frames = 0;
    bool bot = false;
    std::string script;        // empty with --bot
    std::string shots;         // empty: no pictures
    int games = 1;             // more than one only with the bot
    bool reportUsage = false;  // --games given: what the process holds after games
    bool timing = false;
    std::string record;  // write the game's replay there
    bool keep = false;   // records and replays kept in the player's folder, as the game keeps them
    std::string replay;  // play this recording instead of a game of the options above
    std::string video;   // with replay: render it to this .mp4 or .webm
    int videoWidth = 0;  // 0: the game's own size
    int videoHeight = 0;
    bool help = false;
    bool version = false;

    static const char* usage();
    // nullopt with `error` set when the arguments are not exactly the ones above.
    static std::optional<SimOptions> parse(int argc, const char* const* argv, std::string& error);
};
