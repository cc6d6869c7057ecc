// kestrava-analyze: what a track will make the boss do. Decodes the track as the game does,
// runs the game's analysis at 60 frames per second over the whole track, and counts, per
// band, the frames that would fire at each difficulty level.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "BandFiring.h"
#include "SpectrogramPicture.h"
#include "app/Fps.h"
#include "app/Version.h"
#include "music/SoundWave.h"
#include "platform/audio/SoftSound.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/ProgramName.h"

namespace {

// Taken from the game's own frame rate, so the number of analysed frames, and with it every count
// in the table, follows if that rate changes.
constexpr int kFramesPerSecond = Fps::kFramesPerSecond;
constexpr int kDefaultPictureLevel = 5;

constexpr char kName[] = "kestrava-analyze";

// What parseOptions makes of the command line. An absent picture means that none is drawn, and
// absent columns leave the width to SpectrogramPicture::defaultColumns.
struct Options {
    std::string track;
    int level = kDefaultPictureLevel;
    std::optional<std::string> picture;
    std::optional<int> columns;
    bool help = false;
    bool version = false;
};

void printUsage() {
    std::printf(
        "usage: %s TRACK [--level N] [--png OUT.png [--width COLUMNS]]\n"
        "Shows what a track (MP3, FLAC, Ogg Vorbis, Opus or WAV) will make the boss fire: per\n"
        "band and difficulty level, how many frames fire, and optionally a picture of the\n"
        "spectrogram with the firing bands.\n"
        "  --level N       level 0..15 marked in the picture (default %d)\n"
        "  --png OUT.png   write the picture\n"
        "  --width COLUMNS the picture's time axis in pixels, 1..%d (default: about 20 a\n"
        "                  second of track, 800 to 12000; never more than one per frame)\n"
        "  --help          this text\n"
        "  --version       the version\n",
        kName, kDefaultPictureLevel, SpectrogramPicture::kMaxColumns);
}

// The detail is added straight after the problem, so a problem that has one ends in a space.
void complain(const char* problem, const std::string& detail = {}) {
    platform::Diagnostics::say("%s%s (see %s --help)", problem, detail.c_str(), kName);
}

// The digits have to fill the whole text: "5" passes, while "", "5x", "+5" and a number too large
// for an int all give nullopt, as does a value outside low..high.
std::optional<int> parseWhole(const std::string& text, int low, int high) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Reads the arguments from left to right. The first error is reported here and ends the parse, so
// the caller has nothing to add. An option given twice keeps its last value.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // An option that needs a value but comes last matches none of its branches and ends up as
        // an unexpected argument: "song.ogg --png" complains about "--png".
        bool hasValue = i + 1 < argc;
        if (argument == "--help" || argument == "-h") {
            // Returns at once, before the check for a track, so --help works alone and whatever
            // follows it is not looked at.
            options.help = true;
            return options;
        } else if (argument == "--version") {
            options.version = true;
            return options;
        } else if (argument == "--level" && hasValue) {
            // The limit follows kLevels but the message spells out 15, so the two have to be
            // changed together.
            auto level = parseWhole(argv[++i], 0, BandFiring::kLevels - 1);
            if (!level) {
                complain("--level needs a whole number from 0 to 15");
                return std::nullopt;
            }
            options.level = *level;
        } else if (argument == "--width" && hasValue) {
            // A refused number leaves columns empty, which the next line tells apart from a width
            // that was given.
            options.columns = parseWhole(argv[++i], 1, SpectrogramPicture::kMaxColumns);
            if (!options.columns) {
                complain("--width needs a whole number from 1 to ",
                         std::to_string(SpectrogramPicture::kMaxColumns));
                return std::nullopt;
            }
        } else if (argument == "--png" && hasValue) {
            options.picture = argv[++i];
        } else if (argument.starts_with("--") || !options.track.empty()) {
            // Reached by an unknown option, an option without its value, or a second track.
            complain("unexpected argument ", "\"" + argument + "\"");
            return std::nullopt;
        } else {
            options.track = argument;
        }
    }
    // Also catches an empty argument, which is stored as the track but leaves it empty.
    if (options.track.empty()) {
        complain("no track given");
        return std::nullopt;
    }
    // Checked only after the loop, so --width may stand before --png.
    if (options.columns && !options.picture) {
        complain("--width is for the picture: give --png too");
        return std::nullopt;
    }
    return options;
}

// The counts come ready from `firing`; the sample rate serves only to label each band with its
// range in kHz.
void printTable(const BandFiring& firing, int sampleRate) {
    std::printf("Frames that fire, per band (rows) and level (columns; trigger = 15 - level):\n");
    std::printf("band  kHz          ");
    for (int level = 0; level < BandFiring::kLevels; ++level) {
        // Built as text first so that "L5" and "L15" are right-aligned in the same six places as
        // the counts below them.
        char heading[8];
        std::snprintf(heading, sizeof heading, "L%d", level);
        std::printf(" %6s", heading);
    }
    std::printf("\n");
    // The spectrum's entries share the range from 0 to half the sample rate, so at 44100 Hz all
    // SPECTRUM_SIZE of them together span 22.05 kHz.
    const double khzPerEntry = sampleRate / 2.0 / SoundWave::SPECTRUM_SIZE / 1000.0;
    for (int band = 0; band < BandFiring::kBands; ++band) {
        double low = band * BandFiring::kBandWidth * khzPerEntry;
        double high = (band + 1) * BandFiring::kBandWidth * khzPerEntry;
        std::printf("band %d %5.1f-%-5.1f  ", band, low, high);
        for (int level = 0; level < BandFiring::kLevels; ++level)
            std::printf(" %6lld", static_cast<long long>(firing.count(band, level)));
        std::printf("\n");
    }
}

}  // namespace

// Exits with 2 when the arguments are wrong, 1 when the track cannot be loaded or the picture
// cannot be written, and 0 otherwise.
int main(int argc, char** argv) {
    platform::ProgramName::set(kName);
    std::optional<Options> options = parseOptions(argc, argv);
    if (!options) return 2;
    if (options->help) {
        printUsage();
        return 0;
    }
    if (options->version) {
        std::printf("%s %s\n", kName, kGameVersion);
        return 0;
    }
    int track = platform::SoftSound::load(options->track);  // says why on stderr when it fails
    if (track < 0) return 1;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t trackFrames = 0;
    platform::SoftSound::getFormat(track, &sampleRate, &channels, &trackFrames);

    // Frame f hears sample frame f * rate / 60, computed exactly so no drift builds up.
    const std::int64_t frameCount = (trackFrames * kFramesPerSecond + sampleRate - 1) / sampleRate;
    BandFiring firing;
    // Stays empty without --png, and the loop then only counts.
    std::optional<SpectrogramPicture> picture;
    if (options->picture)
        picture.emplace(frameCount, options->level,
                        options->columns.value_or(SpectrogramPicture::defaultColumns(frameCount)),
                        sampleRate, options->track + " at level " + std::to_string(options->level));
    // The frame count is rounded up so that the track's last part of a frame is analysed too. At
    // 44100 Hz, 100000 sample frames make 136.05 frames, so 137 are run, and the last one, number
    // 136, starts at sample frame 99960, still inside the track.
    for (std::int64_t frame = 0; frame < frameCount; ++frame) {
        // Has to come first in each round: firingLevels is given no track or position, and
        // addFrame reads SoundWave's latest spectrum, so both depend on the analysis just made.
        SoundWave::analyze(track, frame * sampleRate / kFramesPerSecond);
        BandFiring::Levels levels = BandFiring::firingLevels();
        firing.add(levels);
        if (picture) picture->addFrame(frame, levels);
    }

    double seconds = double(trackFrames) / sampleRate;
    std::printf("Track: %s\n", options->track.c_str());
    // Minutes are split off and the seconds padded to two digits before the point, so 125.5 s
    // prints as 2:05.500.
    std::printf("Format: %d Hz, %s, %d:%06.3f (%lld sample frames)\n", sampleRate,
                channels == 1 ? "mono" : "stereo", int(seconds) / 60,
                seconds - 60 * (int(seconds) / 60), static_cast<long long>(trackFrames));
    std::printf("Analysis: %lld frames at %d fps\n", static_cast<long long>(firing.frames()),
                kFramesPerSecond);
    printTable(firing, sampleRate);

    if (picture) {
        // Saved after the table is printed, so a picture that cannot be written still leaves the
        // counts on stdout.
        if (!picture->save(*options->picture)) {
            platform::Diagnostics::say("cannot write \"%s\"", options->picture->c_str());
            return 1;
        }
        std::printf("Picture: %s (%dx%d, bands marked at level %d)\n", options->picture->c_str(),
                    picture->width(), picture->height(), options->level);
    }
    return 0;
}
