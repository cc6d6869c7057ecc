/*
 * Turns the simulator's command line into a SimOptions or a message saying what is wrong with it.
 * parse first goes through the arguments one by one, checking each value by itself, and only then
 * checks which options go together, so their order on the command line does not matter. Nothing is
 * printed here: the usage text and the error are handed to the caller.
 */
#include "SimOptions.h"

#include <charconv>

namespace {

// The whole text has to be a number of the given type, so "12x", an empty text and an overflow all
// give nullopt. The type itself sets the upper limit, and `lowest` the lower one.
template <typename Number>
std::optional<Number> parseNumber(const std::string& text, Number lowest) {
    Number value{};
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < lowest)
        return std::nullopt;
    return value;
}

}  // namespace

// The limits and the default size in this text are written out by hand, so they have to be kept in
// step with the checks in parse.
const char* SimOptions::usage() {
    return "usage: kestrava-sim --track FILE|FOLDER --seed N --frames N (--bot | --script FILE) "
           "[--shots DIR]\n"
           "                    [--games N] [--timing] [--record FILE | --keep]\n"
           "       kestrava-sim --replay FILE [--shots DIR] [--timing | --video OUT [--video-size "
           "WxH]]\n"
           "       kestrava-sim --help | --version\n"
           "  --track FILE    the track the game plays (the only one on the list); a folder:\n"
           "                  its tracks, one game after the other, in the list's order\n"
           "  --seed N        seed of the game's random numbers (0..4294967295)\n"
           "  --frames N      run at most N frames per game (1..2147483647)\n"
           "  --bot           a built-in player: Z through the menus, fires and dodges\n"
           "  --script FILE   keys from a file: lines \"FRAME KEY...\", held from that frame on\n"
           "  --shots DIR     save DIR/stage-N.png, each stage's frame with the most boss bullets\n"
           "  --games N       play N games in a row (with --bot), and say what the process holds\n"
           "                  after each\n"
           "  --timing        run at 60 frames a second and print the distribution of frame "
           "times\n"
           "  --record FILE   write the game's replay to FILE once its result shows (one game)\n"
           "  --keep          keep each finished game's record and replay in the player's folder\n"
           "                  ($XDG_DATA_HOME/kestrava or ~/.local/share/kestrava), as the game "
           "does\n"
           "  --replay FILE   play a recorded game again, its track from the music folder, and\n"
           "                  check every stage against the recording\n"
           "  --video OUT     with --replay: render it to a video with its music, by the name's\n"
           "                  ending .mp4 (H.264 and AAC) or .webm (VP9 and Opus)\n"
           "  --video-size WxH  the video's size, the picture fitted in with black bars\n"
           "                  (default: the game's 1280x960)\n"
           "  --help          show this text\n"
           "  --version       show the version\n";
}

// Gives nullopt with `error` set at the first problem found; on success `error` is left as it was.
std::optional<SimOptions> SimOptions::parse(int argc, const char* const* argv, std::string& error) {
    // Returns nullopt itself, so that "return fail(...)" stores the message and leaves parse in
    // one step.
    auto fail = [&error](std::string message) {
        error = std::move(message);
        return std::nullopt;
    };
    SimOptions options;
    // These remember that an option was given where its value cannot tell: --seed 0, for example,
    // is a valid seed and must not count as missing.
    bool hasTrack = false, hasSeed = false, hasFrames = false, hasScript = false, hasShots = false;
    bool hasGames = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Goes on with the loop instead of returning, so a mistake elsewhere on the line is still
        // reported even when help is asked for.
        if (argument == "--help" || argument == "--version") {
            (argument == "--help" ? options.help : options.version) = true;
            continue;
        }
        if (argument == "--bot" || argument == "--timing" || argument == "--keep") {
            // A reference to the chosen field, so one check for repeats and one assignment serve
            // all three switches.
            bool& flag = argument == "--bot"      ? options.bot
                         : argument == "--timing" ? options.timing
                                                  : options.keep;
            if (flag) return fail(argument + " given twice");
            flag = true;
            continue;
        }
        // An option that takes a value has to be listed here as well as have its branch below.
        // Knowing the name first lets an unknown option be called unexpected rather than blamed
        // for a missing value.
        const bool takesValue = argument == "--track" || argument == "--seed" ||
                                argument == "--frames" || argument == "--script" ||
                                argument == "--shots" || argument == "--games" ||
                                argument == "--record" || argument == "--replay" ||
                                argument == "--video" || argument == "--video-size";
        if (!takesValue) return fail("unexpected argument \"" + argument + "\"");
        if (i + 1 >= argc) return fail(argument + " needs a value");
        // Taken whatever it looks like, so in "--seed -1" the "-1" reaches the number check and
        // gets the seed's own message.
        const std::string value = argv[++i];
        if (argument == "--track") {
            if (hasTrack) return fail("--track given twice");
            if (value.empty()) return fail("--track needs a file");
            options.track = value;
            hasTrack = true;
        } else if (argument == "--seed") {
            if (hasSeed) return fail("--seed given twice");
            // Read as unsigned, so a minus sign is refused and "-1" does not wrap round to
            // 4294967295.
            auto seed = parseNumber<std::uint32_t>(value, 0);
            if (!seed)
                return fail("--seed needs a whole number from 0 to 4294967295, not \"" + value +
                            "\"");
            options.seed = *seed;
            hasSeed = true;
        } else if (argument == "--frames") {
            if (hasFrames) return fail("--frames given twice");
            auto frames = parseNumber<int>(value, 1);
            if (!frames)
                return fail("--frames needs a whole number from 1 to 2147483647, not \"" + value +
                            "\"");
            options.frames = *frames;
            hasFrames = true;
        } else if (argument == "--games") {
            if (hasGames) return fail("--games given twice");
            auto games = parseNumber<int>(value, 1);
            if (!games)
                return fail("--games needs a whole number from 1 to 2147483647, not \"" + value +
                            "\"");
            options.games = *games;
            // Set by the option itself and not by the number, so --games 1 asks for the usage
            // report too.
            options.reportUsage = hasGames = true;
        } else if (argument == "--record" || argument == "--replay") {
            // An empty name stands for "not given" in both fields, which is why an empty value is
            // refused and no separate flag is needed.
            std::string& file = argument == "--record" ? options.record : options.replay;
            if (!file.empty()) return fail(argument + " given twice");
            if (value.empty()) return fail(argument + " needs a file");
            file = value;
        } else if (argument == "--video") {
            if (!options.video.empty()) return fail("--video given twice");
            if (value.empty()) return fail("--video needs a file");
            options.video = value;
        } else if (argument == "--video-size") {
            // A width below 16 is never stored, so any width other than 0 means that the option
            // was already given.
            if (options.videoWidth) return fail("--video-size given twice");
            // "1280x720" splits at position 4 into "1280" and "720". Without an "x" the height
            // stays empty and the size is refused; with a second one, as in "1280x720x2", the
            // height "720x2" is not a number.
            const auto x = value.find('x');
            const auto width = parseNumber<int>(value.substr(0, x), 16);
            const auto height =
                x == std::string::npos ? std::nullopt : parseNumber<int>(value.substr(x + 1), 16);
            // Both sides have to be even and the upper limits are included: 7680x4320 passes,
            // 1281x720 does not.
            if (!width || !height || *width > 7680 || *height > 4320 || *width % 2 || *height % 2)
                return fail(
                    "--video-size needs WIDTHxHEIGHT, even numbers from 16x16 to "
                    "7680x4320, not \"" +
                    value + "\"");
            options.videoWidth = *width;
            options.videoHeight = *height;
        } else if (argument == "--shots") {
            if (hasShots) return fail("--shots given twice");
            if (value.empty()) return fail("--shots needs a folder");
            options.shots = value;
            hasShots = true;
        } else {
            // The last branch takes --script without naming it, so any option added to takesValue
            // needs its own branch above, or its value would be stored as the script.
            if (hasScript) return fail("--script given twice");
            if (value.empty()) return fail("--script needs a file");
            options.script = value;
            hasScript = true;
        }
    }
    // Comes before the checks for required options, so --help and --version work without a track,
    // seed or frame count.
    if (options.help || options.version) return options;
    // A replay returns from inside this block, so it never meets the demands for --track, --seed
    // and --frames below.
    if (!options.replay.empty()) {
        if (hasTrack || hasSeed || hasFrames || options.bot || hasScript || hasGames ||
            !options.record.empty() || options.keep)
            return fail("--replay takes only --shots, --timing and --video beside it");
        if (options.timing && !options.video.empty())
            return fail("--video renders as fast as it can: it does not go with --timing");
        if (options.videoWidth && options.video.empty()) return fail("--video-size needs --video");
        return options;
    }
    // Only runs without --replay get this far, so --video-size alone is refused here as well.
    if (!options.video.empty() || options.videoWidth) return fail("--video needs --replay");
    if (!hasTrack) return fail("--track is missing");
    if (!hasSeed) return fail("--seed is missing");
    if (!hasFrames) return fail("--frames is missing");
    // Equal means both or neither; exactly one source of keys has to be chosen.
    if (options.bot == hasScript) return fail("give either --bot or --script FILE");
    // Only more than one game needs the bot, so --games 1 still goes with a script.
    if (options.games > 1 && !options.bot) return fail("--games needs --bot");
    if (options.games > 1 && !options.record.empty()) return fail("--record takes one game");
    if (options.keep && !options.record.empty()) return fail("give either --record FILE or --keep");
    return options;
}
