/*
 * Builds a video from a running replay, one frame per call. The first call opens the output,
 * because the sound format comes from the track the game has loaded by then. Each call then adds
 * the window's pixels and a slice of the decoded track, with SoundCursor choosing where in the
 * track the slice starts. The slice's length follows from the frame counter, so that counter must
 * advance once per picture. Failures are kept as text for the caller, and finish() must come last
 * to complete the file.
 */
#include "VideoExport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/Fps.h"
#include "app/replay/ReplayPlayer.h"
#include "music/Music.h"
#include "platform/audio/DecodedTrack.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/ProgramName.h"
#include "platform/video/Window.h"
#include "platform/video/movie/VideoFile.h"

using platform::Window;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kFramesPerSecond = Fps::kFramesPerSecond;

double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// "1:02.7"
std::string clock(double seconds) {
    char text[32];
    const int minutes = static_cast<int>(seconds / 60);
    // The field is four characters wide including the point, so 62.7 s gives 1 minute and "02.7".
    std::snprintf(text, sizeof text, "%d:%04.1f", minutes, seconds - 60.0 * minutes);
    return text;
}

}  // namespace

VideoExport::VideoExport(std::string path, int width, int height, int frames,
                         const ReplayPlayer& player)
    : path(std::move(path)),
      width(width),
      height(height),
      expectedFrames(std::max(frames, 1)),
      player(player) {
    onTerminal = isatty(STDERR_FILENO) == 1;
    startedAt = shownAt = SteadyClock::now();
}

// Defined here because the header merely forward-declares VideoFile, and unique_ptr needs the
// complete type to delete it.
VideoExport::~VideoExport() = default;

// At the first frame the game has made its track: the sound's format is known from then on.
bool VideoExport::start() {
    track = platform::SoftSound::track(Music::getInstance().getSoftSoundHandle());
    if (!track) {
        error = "the replay's track does not play";
        return false;
    }
    platform::VideoFile::Format format;
    format.width = width ? width : Window::width();
    format.height = height ? height : Window::height();
    format.framesPerSecond = kFramesPerSecond;
    format.sampleRate = track->sampleRate;
    format.channels = track->channels;
    // At 44100 Hz this is 735 samples per frame, so the cursor jumps beyond 2205. Rounding here
    // affects that threshold, not the slice lengths.
    cursor.emplace(track->sampleRate / kFramesPerSecond, track->frames());
    std::string why;
    file = platform::VideoFile::create(path, format, why);
    if (!file) error = "cannot write the video \"" + path + "\": " + why;
    return file != nullptr;
}

bool VideoExport::afterFrame() {
    // A failed start leaves its error set, which keeps later calls from trying to open the file
    // again.
    if (!file && (!error.empty() || !start())) return false;
    std::vector<std::uint32_t> picture;
    if (!Window::readPixels(picture)) {
        error = "the frame's picture cannot be read";
        return false;
    }
    if (!file->addPicture(picture.data(), Window::width(), Window::height()) || !addSound()) {
        std::string why;
        file->finish(why);
        error = "cannot write the video \"" + path + "\": " + why;
        return false;
    }
    // Counted after the sound is added, since addSound() works with frames + 1 as the current
    // frame.
    ++frames;
    showProgress(false);
    return true;
}

// The track from where this frame's game heard it, while it plays. The length comes from the
// frames' clock, so sound and pictures never drift apart.
bool VideoExport::addSound() {
    const std::int64_t position = platform::Sound::position(Music::getInstance().getSoundHandle());
    const ReplayPlayer::Heard heard = player.lastHeard();
    std::optional<std::int64_t> analysed;
    // A heard position counts once, and only if it belongs to the frame just played; otherwise the
    // cursor runs on from where it was.
    if (heard.frame > 0 && heard.frame == player.framesPlayed() && heard.frame != lastAnalysedFrame)
        analysed = heard.position;
    lastAnalysedFrame = heard.frame;
    const int channels = track->channels;
    // Computed from the total, so rounding never accumulates: at 22050 Hz the first frame gets 367
    // samples and the second 368. The 64-bit product keeps long videos from overflowing.
    const std::int64_t due =
        static_cast<std::int64_t>(frames + 1) * track->sampleRate / kFramesPerSecond;
    const int count = static_cast<int>(due - samplesWritten);
    // Zero-filled, so a frame for which the cursor returns nothing is written as silence of the
    // same length.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count) * channels, 0);
    const std::int64_t length = track->frames();
    if (const auto start = cursor->frame(position, analysed, count)) {
        for (int i = 0; i < count; ++i) {
            const std::int64_t at = (*start + i) % length;  // the track loops
            for (int c = 0; c < channels; ++c)
                samples[static_cast<std::size_t>(i * channels + c)] =
                    track->samples[static_cast<std::size_t>(at * channels + c)];
        }
    }
    samplesWritten = due;
    return file->addSound(samples.data(), count);
}

void VideoExport::showProgress(bool force) {
    if (!onTerminal) return;
    const auto now = SteadyClock::now();
    if (!force && now - shownAt < std::chrono::milliseconds(250)) return;
    shownAt = now;
    const double elapsed = secondsSince(startedAt);
    const double rate = elapsed > 0 ? frames / elapsed : 0.0;
    // The expected count is an estimate and the run may pass it, so the remainder stops at zero.
    const int left = std::max(expectedFrames - frames, 0);
    // A status line on a terminal only, rewritten in place: not a line of the log.
    std::fprintf(stderr, "\r%s: video: %3d%%, %d of %d frames, %.0f fps, %s left   ",
                 platform::ProgramName::get(), std::min(100, frames * 100 / expectedFrames), frames,
                 expectedFrames, rate, rate > 0 ? clock(left / rate).c_str() : "?");
    std::fflush(stderr);
}

bool VideoExport::finish() {
    if (!file) {
        if (error.empty()) error = "no frame was played";
        return false;
    }
    std::string why;
    if (!file->finish(why)) {
        error = "cannot write the video \"" + path + "\": " + why;
        return false;
    }
    // Blanks the progress line first, so the closing message does not land on its remains.
    if (onTerminal) std::fprintf(stderr, "\r%*s\r", 72, "");
    const double elapsed = secondsSince(startedAt);
    // Playing time, not working time: 3762 frames at 60 per second last 62.7 s, and made in 20.9 s
    // that is 3.0x real time.
    const double length = static_cast<double>(frames) / kFramesPerSecond;
    platform::Diagnostics::say(
        "video: \"%s\", %dx%d %s, %d frames (%s), made in %.1f s (%.0f fps, %.1fx real time)",
        path.c_str(), width ? width : Window::width(), height ? height : Window::height(),
        file->codecs().c_str(), frames, clock(length).c_str(), elapsed,
        elapsed > 0 ? frames / elapsed : 0.0, elapsed > 0 ? length / elapsed : 0.0);
    return true;
}
