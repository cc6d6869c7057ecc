// kestrava-make-movie: makes the background movie, dat/movie/nc153131.ogv.
//   kestrava-make-movie OUT.ogv             renders and encodes the whole loop
//   kestrava-make-movie --png N OUT.png     frame N as rendered, before encoding
//   kestrava-make-movie --shown MOVIE.ogv MS OUT.png
//                                           what the game draws MS ms into MOVIE
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Nebula.h"
#include "app/Fps.h"
#include "app/ScreenSize.h"
#include "app/Version.h"
#include "platform/system/Clock.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/ProgramName.h"
#include "platform/video/Graphics.h"
#include "platform/video/Movie.h"
#include "platform/video/Window.h"
#include "platform/video/movie/MovieWriter.h"

namespace {

// The game's screen size, which lets saveShown draw the movie at 0, 0 in a window of the same
// size.
constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;
constexpr int kFps = 24;
constexpr int kSeconds = 20;
// 24 * 20 = 480 frames, so --png takes 0 to 479. Nebula gets this as the length of its loop, so
// changing the rate or the seconds also changes how its motions are spread over the frames.
constexpr int kFrames = kFps * kSeconds;
// Dark, soft pictures: this keeps the 20 s loop at a few megabytes without visible blocks.
constexpr int kQuality = 50;
// In frames, so one keyframe every two seconds at 24 frames per second.
constexpr int kKeyframeInterval = 48;

// On stdout when asked for, else after the refusal on stderr.
void printUsage(bool asked) {
    // snprintf cuts the text off after 511 characters, so a longer usage text needs a larger
    // buffer.
    char text[512];
    std::snprintf(text, sizeof text,
                  "usage: kestrava-make-movie OUT.ogv\n"
                  "       kestrava-make-movie --png FRAME OUT.png    (FRAME 0..%d)\n"
                  "       kestrava-make-movie --shown MOVIE.ogv MS OUT.png\n"
                  "       kestrava-make-movie --help | --version\n"
                  "Makes the background movie: the whole loop into OUT.ogv, one frame as rendered\n"
                  "before encoding, or what the game shows MS ms into MOVIE.ogv.\n",
                  kFrames - 1);
    if (asked)
        std::fputs(text, stdout);
    else
        platform::Diagnostics::usage(text);
}

// Accepts negative numbers, so the callers check the range. The value counts only when this
// returns true: "12x" returns false but has already stored 12.
bool parseInt(const std::string& text, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

int makeMovie(const std::string& path) {
    platform::MovieWriter writer;
    platform::MovieWriter::Settings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fpsNumerator = kFps;
    settings.quality = kQuality;
    settings.keyframeInterval = kKeyframeInterval;
    // Opened before any rendering, so a path that cannot be written is reported at once.
    if (!writer.open(path, settings)) {
        platform::Diagnostics::say("cannot write %s", path.c_str());
        return 1;
    }
    const Nebula nebula(kWidth, kHeight, kFrames);
    // One buffer serves all the frames; render fills it anew each time.
    std::vector<std::uint32_t> rgb;
    for (int i = 0; i < kFrames; ++i) {
        nebula.render(i, rgb);
        if (!writer.addFrame(rgb.data())) break;
        // Once per second of movie, from "0 / 20 s" to "19 / 20 s".
        if (i % kFps == 0) platform::Diagnostics::say("%d / %d s", i / kFps, kSeconds);
    }
    if (!writer.close()) {
        platform::Diagnostics::say("writing %s failed", path.c_str());
        return 1;
    }
    return 0;
}

// Builds the nebula with the same size and loop length as makeMovie, so a given index shows the
// same picture as in the movie.
int saveRendered(int index, const std::string& path) {
    std::vector<std::uint32_t> rgb;
    Nebula(kWidth, kHeight, kFrames).render(index, rgb);
    // Nebula leaves the top byte at zero, which is the alpha in the ARGB pixels savePng takes;
    // filling it makes the picture opaque.
    for (std::uint32_t& pixel : rgb) pixel |= 0xFF000000u;
    return platform::Graphics::savePng(path, rgb.data(), kWidth, kHeight) == 0 ? 0 : 1;
}

// Loads and plays the movie through the platform's own graphics in a headless window, then saves
// the pixels read back from that window.
int saveShown(const std::string& movie, int ms, const std::string& path) {
    using platform::Window;
    Window::setHeadless(true);
    Window::setScreenMode(kWidth, kHeight, 32, Fps::kFramesPerSecond);
    if (Window::initialize() != 0) return 1;
    // The clock starts at 0 before the movie does and is then moved by exactly ms, so the picture
    // does not depend on how long loading takes.
    platform::Clock::drive(0);
    const int handle = platform::Graphics::loadImage(movie);
    // Stays 1 unless the PNG is saved, so a failed load, play or read falls through to the
    // shutdown below and still reports failure.
    int result = 1;
    if (handle >= 0 && platform::Movie::play(handle, platform::MoviePlayLoop, 0) == 0) {
        platform::Clock::advance(ms);
        Window::clear();
        platform::Graphics::drawImage(0, 0, handle, true);
        std::vector<std::uint32_t> argb;
        if (Window::readPixels(argb))
            result = platform::Graphics::savePng(path, argb.data(), Window::width(),
                                                 Window::height()) == 0
                         ? 0
                         : 1;
    }
    Window::shutdown();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    platform::ProgramName::set("kestrava-make-movie");
    const std::vector<std::string> args(argv + 1, argv + argc);
    int number = 0;
    if (args.size() == 1 && args[0] == "--help") {
        printUsage(true);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("kestrava-make-movie %s\n", kGameVersion);
        return 0;
    }
    // A lone argument that starts with "--" is not taken for an output file: a mistyped option
    // gets the usage text instead of a full render.
    if (args.size() == 1 && args[0].rfind("--", 0) != 0) return makeMovie(args[0]);
    if (args.size() == 3 && args[0] == "--png" && parseInt(args[1], number) && number >= 0 &&
        number < kFrames)
        return saveRendered(number, args[2]);
    // Unlike a frame number, the time has no upper limit here; saveShown plays the movie as a
    // loop.
    if (args.size() == 4 && args[0] == "--shown" && parseInt(args[2], number) && number >= 0)
        return saveShown(args[1], number, args[3]);
    // Whatever fits none of the forms above ends here, a number out of range included.
    printUsage(false);
    return 2;
}
