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
#include "music/SoundWave.h"
#include "platform/audio/SoftSound.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kDefaultPictureLevel = 5;

struct Options {
    std::string track;
    int level = kDefaultPictureLevel;
    std::optional<std::string> picture;
};

void printUsage() {
    std::fprintf(stderr, "usage: kestrava-analyze TRACK.mp3 [--level N] [--png OUT.png]\n"
                         "  --level N   level 0..15 marked in the picture (default %d)\n",
                 kDefaultPictureLevel);
}

std::optional<int> parseLevel(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 0 || value >= BandFiring::kLevels) return std::nullopt;
    return value;
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        if (argument == "--level" && hasValue) {
            auto level = parseLevel(argv[++i]);
            if (!level) {
                std::fprintf(stderr, "kestrava-analyze: --level needs a whole number from 0 to 15\n");
                return std::nullopt;
            }
            options.level = *level;
        } else if (argument == "--png" && hasValue) {
            options.picture = argv[++i];
        } else if (argument.starts_with("--") || !options.track.empty()) {
            std::fprintf(stderr, "kestrava-analyze: unexpected argument \"%s\"\n", argument.c_str());
            return std::nullopt;
        } else {
            options.track = argument;
        }
    }
    if (options.track.empty()) {
        std::fprintf(stderr, "kestrava-analyze: no track given\n");
        return std::nullopt;
    }
    return options;
}

void printTable(const BandFiring& firing, int sampleRate) {
    std::printf("Frames that fire, per band (rows) and level (columns; trigger = 15 - level):\n");
    std::printf("band  kHz          ");
    for (int level = 0; level < BandFiring::kLevels; ++level) std::printf(" %6s", ("L" + std::to_string(level)).c_str());
    std::printf("\n");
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

int main(int argc, char** argv) {
    std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        printUsage();
        return 2;
    }
    int track = platform::SoftSound::load(options->track);  // says why on stderr when it fails
    if (track < 0) return 1;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t trackFrames = 0;
    platform::SoftSound::getFormat(track, &sampleRate, &channels, &trackFrames);

    // Frame f hears sample frame f * rate / 60, computed exactly so no drift builds up.
    const std::int64_t frameCount =
        (trackFrames * kFramesPerSecond + sampleRate - 1) / sampleRate;
    BandFiring firing;
    std::optional<SpectrogramPicture> picture;
    if (options->picture) picture.emplace(frameCount, options->level);
    for (std::int64_t frame = 0; frame < frameCount; ++frame) {
        SoundWave::analyze(track, frame * sampleRate / kFramesPerSecond);
        BandFiring::Levels levels = BandFiring::firingLevels();
        firing.add(levels);
        if (picture) picture->addFrame(frame, levels);
    }

    double seconds = double(trackFrames) / sampleRate;
    std::printf("Track: %s\n", options->track.c_str());
    std::printf("Format: %d Hz, %s, %d:%06.3f (%lld sample frames)\n", sampleRate,
                channels == 1 ? "mono" : "stereo", int(seconds) / 60, seconds - 60 * (int(seconds) / 60),
                static_cast<long long>(trackFrames));
    std::printf("Analysis: %lld frames at %d fps\n", static_cast<long long>(firing.frames()), kFramesPerSecond);
    printTable(firing, sampleRate);

    if (picture) {
        if (!picture->save(*options->picture)) {
            std::fprintf(stderr, "kestrava-analyze: cannot write \"%s\"\n", options->picture->c_str());
            return 1;
        }
        std::printf("Picture: %s (%dx%d, bands marked at level %d)\n", options->picture->c_str(),
                    picture->width(), picture->height(), options->level);
    }
    return 0;
}
