/*
 * Plays a small generated Theora movie through the image and movie calls and works out which frame
 * is showing from the grey drawn on screen. Each frame has its own grey, so reading one pixel back
 * identifies it. The fixture drives the clock by hand from 5000 ms, which makes the expected frame
 * plain arithmetic on the time since play. Other tests feed in files that are damaged or hold
 * another stream, and check that handles do not outlive a shutdown.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <random>

#include "HeadlessPlatform.h"
#include "MovieTestSupport.h"
#include "OwnProcess.h"
#include "TempFolder.h"
#include "platform/system/Clock.h"
#include "platform/video/Graphics.h"
#include "platform/video/Movie.h"
#include "platform/video/Window.h"

using platform::Clock;
using platform::Graphics;
using platform::Movie;

namespace {

// Linux reports this in kilobytes. It is the peak for the whole process and never falls, so a
// difference between two readings shows only growth beyond the earlier peak.
long maxResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Eight frames of 100 ms make one loop 800 ms long; the expected frames below all follow from
// that.
constexpr int kFrames = 8;
constexpr int kFps = 10;  // 100 ms a frame
constexpr int kKeyframeInterval = 4;

class MovieTest : public OnEveryBackEnd<HeadlessPlatformTest> {
protected:
    // Must be declared before movie, whose initialiser calls file() and so needs the folder to
    // exist already.
    TempFolder folder;
    std::string movie = file("grey.ogv");

    void SetUp() override {
        HeadlessPlatformTest::SetUp();
        if (notSetUp()) return;
        // Time now moves only when a test moves it. Tests that play straight after setup therefore
        // start at 5000.
        Clock::drive(5000);
        ASSERT_TRUE(writeGreyMovie(movie, kFrames, kFps, kKeyframeInterval));
    }
    // The clock is shared by the whole process, so a driven time would otherwise carry over into
    // later tests.
    void TearDown() override { Clock::useRealTime(); }

    std::string file(const std::string& name) const { return (folder.path() / name).string(); }

    // The grey drawn at (x, y) after drawing the handle at the top left of a black screen.
    int greyDrawn(int handle, int x = 20, int y = 20) {
        // Clearing first makes any point the movie does not cover read 0. Green alone is enough,
        // since a grey has equal channels.
        platform::Window::clear();
        EXPECT_EQ(Graphics::drawImage(0, 0, handle, true), 0);
        return greenOf(pixelAt(x, y));
    }
    // The frame whose grey is drawn, or -1 when none is close.
    int frameDrawn(int handle) {
        const int grey = greyDrawn(handle);
        // Theora is lossy, so a grey may come back slightly off. The first frame within 6 is
        // taken, which means the greys of different frames must lie further apart than that.
        for (int frame = 0; frame < kFrames; ++frame)
            if (std::abs(grey - movieGrey(frame)) <= 6) return frame;
        return -1;
    }
};
KESTRAVA_ON_EVERY_BACK_END(MovieTest);

TEST_P(MovieTest, OpensAtItsOwnSizeAndDrawsItsFirstFrameUntilPlayed) {
    const int handle = Graphics::loadImage(movie);
    ASSERT_GE(handle, 0);
    int width = 0, height = 0;
    ASSERT_EQ(Graphics::getImageSize(handle, &width, &height), 0);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    // A playing movie would be on frame 4 by now.
    Clock::advance(450);
    EXPECT_EQ(frameDrawn(handle), 0) << "not played yet";
    EXPECT_EQ(greyDrawn(handle, 63, 47), movieGrey(0)) << "last pixel of the movie";
    EXPECT_EQ(greyDrawn(handle, 64, 20), 0) << "nothing right of the movie";
    EXPECT_EQ(greyDrawn(handle, 20, 48), 0) << "nothing below the movie";
    EXPECT_EQ(Graphics::drawRotatedImage(640, 480, 2.0, 0.0, handle, true), 0);
    // Doubled about (640, 480), the movie spans 576 to 703 across and 432 to 527 down. The point
    // (580, 436) is just inside that and would be missed at normal size.
    EXPECT_NEAR(greenOf(pixelAt(640 - 60, 480 - 44)), movieGrey(0), 6) << "scaled draw";
}

TEST_P(MovieTest, InRealTimeTheFirstDrawAlreadyShowsTheFirstFrame) {
    Clock::useRealTime();
    const int handle = Graphics::loadImage(movie);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(frameDrawn(handle), 0);
}

// The frame shown depends on the driven time alone: every 100 ms the next one,
// wrapping after the eighth, also across big jumps and when the clock is set back.
TEST_P(MovieTest, LoopFollowsDrivenTimeAndWraps) {
    const int handle = Graphics::loadImage(movie);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(Movie::play(handle, platform::MoviePlayLoop, 0), 0);
    // The frame is the elapsed time modulo 800, divided by 100: 2390 leaves 790, frame 7, and
    // 123456 leaves 256, frame 2. The entries are out of order on purpose, so that 300 after 2390
    // moves the clock backwards.
    const struct {
        int elapsedMs;
        int frame;
    } cases[] = {
        {0, 0},    {99, 0},   {100, 1}, {250, 2},    {799, 7}, {800, 0},  {1000, 2},
        {1650, 0}, {2390, 7}, {300, 3}, {123456, 2}, {700, 7}, {1200, 4}, {1000370, 3},
    };
    for (const auto& c : cases) {
        // Sets the time outright instead of advancing it, counted from the 5000 at which play was
        // called.
        Clock::drive(5000 + c.elapsedMs);
        EXPECT_EQ(frameDrawn(handle), c.frame) << c.elapsedMs << " ms after play";
    }
}

TEST_P(MovieTest, FramesChangeFrameByFrameOverSeveralLoops) {
    const int handle = Graphics::loadImage(movie);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(Movie::play(handle, platform::MoviePlayLoop, 0), 0);
    for (int step = 0; step < 3 * kFrames; ++step) {
        EXPECT_EQ(frameDrawn(handle), step % kFrames) << "step " << step;
        Clock::advance(100);
    }
}

TEST_P(MovieTest, PlayingAgainKeepsItRunningWithoutRewinding) {
    const int handle = Graphics::loadImage(movie);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(Movie::play(handle, platform::MoviePlayLoop, 0), 0);
    Clock::advance(350);
    EXPECT_EQ(frameDrawn(handle), 3);
    EXPECT_EQ(Movie::play(handle, platform::MoviePlayLoop, 0), 0);
    EXPECT_EQ(frameDrawn(handle), 3);
    Clock::advance(100);
    EXPECT_EQ(frameDrawn(handle), 4);
    Clock::advance(600);  // wraps, still on the first play's time
    // 1050 ms after the first play is 250 ms into the second loop, frame 2. Had the second play
    // restarted the movie, 700 ms would have passed and frame 7 would show.
    EXPECT_EQ(frameDrawn(handle), 2);
}

TEST_P(MovieTest, PlayingOnceStopsOnTheLastFrameAndAgainStartsOver) {
    const int handle = Graphics::loadImage(movie);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(Movie::play(handle, platform::MoviePlayNormal, 0), 0);
    Clock::advance(750);
    EXPECT_EQ(frameDrawn(handle), 7);
    // Far beyond the 800 ms length, where a looping movie would have moved on; this one holds its
    // last frame until it is played again.
    Clock::advance(5000);
    EXPECT_EQ(frameDrawn(handle), 7);
    ASSERT_EQ(Movie::play(handle, platform::MoviePlayNormal, 0), 0);
    EXPECT_EQ(frameDrawn(handle), 0);
    Clock::advance(200);
    EXPECT_EQ(frameDrawn(handle), 2);
}

TEST_P(MovieTest, PlayRefusesWhatIsNotAMovie) {
    const int picture = Graphics::loadImage(writeSolidPng(file("p.png"), 4, 4, 0xFFFFFFFFu));
    ASSERT_GE(picture, 0);
    const int handle = Graphics::loadImage(movie);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(Movie::play(picture, platform::MoviePlayLoop, 0), -1);
    EXPECT_EQ(Movie::play(-1, platform::MoviePlayLoop, 0), -1);
    EXPECT_EQ(Movie::play(handle + 1000, platform::MoviePlayLoop, 0), -1);
    EXPECT_EQ(Movie::play(handle, 7, 0), -1) << "unknown mode";
    std::vector<std::uint32_t> pixels(64 * 48);
    EXPECT_EQ(Graphics::readImagePixels(handle, pixels.data(), 64 * 48), -1) << "no still pixels";
}

TEST_P(MovieTest, TheoraAfterAnotherStreamStillOpens) {
    // A page opening a Vorbis stream under serial number 77 is put ahead of the complete movie, so
    // the first stream found is not the one to decode.
    std::vector<unsigned char> bytes = oggPage(77, true, {0x01, 'v', 'o', 'r', 'b', 'i', 's', 0});
    const std::vector<unsigned char> theora = readBytes(movie);
    bytes.insert(bytes.end(), theora.begin(), theora.end());
    writeBytes(file("two.ogv"), bytes);
    const int handle = Graphics::loadImage(file("two.ogv"));
    ASSERT_GE(handle, 0);
    ASSERT_EQ(Movie::play(handle, platform::MoviePlayLoop, 0), 0);
    Clock::advance(500);
    EXPECT_EQ(frameDrawn(handle), 5);
}

// Broken files give -1 and nothing else: no crash, no hang, no huge allocation.
TEST_P(MovieTest, BrokenMoviesGiveMinusOne) {
    const std::vector<unsigned char> good = readBytes(movie);
    // Keeps the fixed offsets read from the page header below within the file.
    ASSERT_GT(good.size(), 200u);
    const std::size_t firstPage = oggPageLength(good, 0);
    const std::vector<unsigned char> rest(good.begin() + static_cast<std::ptrdiff_t>(firstPage),
                                          good.end());
    // The good movie with its identification header replaced.
    auto withIdentification = [&](const std::vector<unsigned char>& header) {
        // An Ogg page holds its stream's serial number in bytes 14 to 17, lowest byte first. The
        // replacement page must carry the same number, or the remaining pages would belong to a
        // different stream. The top byte is cast before shifting so that it cannot run into the
        // sign bit of an int.
        const std::uint32_t serial =
            good[14] | good[15] << 8 | good[16] << 16 | static_cast<std::uint32_t>(good[17]) << 24;
        std::vector<unsigned char> bytes = oggPage(serial, true, header);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    };
    auto cut = [&](std::size_t length) {
        return std::vector<unsigned char>(good.begin(),
                                          good.begin() + static_cast<std::ptrdiff_t>(length));
    };
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<unsigned char> noise(4096);
    for (auto& byte : noise) byte = static_cast<unsigned char>(random());

    // Frame sizes in the identification header count 16-pixel blocks: 4 by 3 is the real 64 x 48,
    // and 512 by 512 is 8192 x 8192. A last argument of 0 means 4:2:0 pixels and 3 means 4:4:4.
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"random bytes", noise},
        {"cut inside the first page", cut(firstPage / 2)},
        {"cut after the identification header", cut(firstPage)},
        {"cut inside the setup header", cut(firstPage + 40)},
        {"Ogg without Theora", oggPage(5, true, {0x01, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0})},
        {"absurd frame size", withIdentification(theoraIdentification(0xFFFF, 0xFFFF, 0))},
        {"8192 x 8192 frames", withIdentification(theoraIdentification(512, 512, 0))},
        {"4:4:4 pixels", withIdentification(theoraIdentification(4, 3, 3))},
    };
    // The replaced header itself is sound: with the real size it still opens.
    writeBytes(file("same.ogv"), withIdentification(theoraIdentification(4, 3, 0)));
    EXPECT_GE(Graphics::loadImage(file("same.ogv")), 0);
    // Read after a good movie has been opened, so the ordinary cost of decoding is already part of
    // the peak.
    const long residentBefore = maxResidentKb();
    for (const auto& c : cases) {
        writeBytes(file("broken.ogv"), c.bytes);
        const int handle = Graphics::loadImage(file("broken.ogv"));
        EXPECT_EQ(handle, -1) << c.name;
        EXPECT_EQ(Movie::play(handle, platform::MoviePlayLoop, 0), -1) << c.name;
        EXPECT_EQ(Graphics::drawImage(0, 0, handle, true), -1) << c.name;
    }
    EXPECT_EQ(Graphics::loadImage(file("missing.ogv")), -1);
    // One 8192 x 8192 frame in 4:2:0 takes 1.5 bytes a pixel, 96 MiB, so allocating even one would
    // break the 64 MiB limit.
    EXPECT_LT(maxResidentKb() - residentBefore, 64 * 1024) << "frames allocated for a bad header";
}

// Shutdown stops the decoding threads; the handles die with it.
TEST_P(MovieTest, ShutdownReleasesPlayingMovies) {
    // Shutting down takes away the platform itself, so this body is handed to inProcessOfItsOwn.
    // An ASSERT inside the lambda leaves only the lambda.
    inProcessOfItsOwn([&] {
        int handles[3];
        for (int& handle : handles) {
            handle = Graphics::loadImage(movie);
            ASSERT_GE(handle, 0);
        }
        // The third movie is never played, so shutdown meets one looping, one playing once and one
        // idle.
        Movie::play(handles[0], platform::MoviePlayLoop, 0);
        Movie::play(handles[1], platform::MoviePlayNormal, 0);
        Clock::advance(250);
        EXPECT_EQ(frameDrawn(handles[0]), 2);
        platform::Window::shutdown();
        // The platform is started again so that the -1 results below come from the old handles
        // being dead, not from having no platform to draw on.
        ASSERT_TRUE(ensureHeadlessPlatform(backEnd()));
        for (int handle : handles) {
            EXPECT_EQ(Movie::play(handle, platform::MoviePlayLoop, 0), -1);
            EXPECT_EQ(Graphics::drawImage(0, 0, handle, true), -1);
        }
    });
}

}  // namespace
