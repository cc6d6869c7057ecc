/*
 * Checks loading on a worker thread: the handle comes back before decoding ends, the samples match
 * those of a foreground load, and a refused, failed or released track leaves no usable handle. The
 * tests steer the worker through a hook that SoftSound runs before it decodes in the background.
 * The hook waits at a gate, so a test can look at the loading state first and then let the worker
 * go. A test that waits for a held track, or releases it, needs the gate opened beforehand or by
 * another thread.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "AudioTestSupport.h"
#include "DecodeGate.h"
#include "platform/audio/DecodedTrack.h"
#include "platform/audio/SoftSound.h"

using platform::SoftSound;

namespace {

class BackgroundLoadTest : public ::testing::Test {
protected:
    // The hook is static and outlives the fixture. Left set, it would send the workers of later
    // tests to this test's gate.
    void TearDown() override { SoftSound::setBeforeBackgroundDecode({}); }
    // Decoding waits at the gate until the test opens it.
    void holdDecoding() {
        // The lambda holds its own pointer to the gate, so a test can put a new gate in the member
        // while an earlier worker still uses the old one.
        SoftSound::setBeforeBackgroundDecode([gate = gate] { gate->pass(); });
    }
    std::shared_ptr<DecodeGate> gate = std::make_shared<DecodeGate>();
};

}  // namespace

TEST_F(BackgroundLoadTest, AHandleComesAtOnceAndHoldsWhatALoadInTheForegroundDecodes) {
    const std::string path = std::string(KESTRAVA_SOURCE_DIR) + "/PlayList/01 Neon Kestrel.mp3";
    holdDecoding();
    const int handle = SoftSound::loadInBackground(path);
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(SoftSound::isLoading(handle)) << "returned before the worker decoded anything";
    gate->open();

    const int foreground = SoftSound::load(path);
    EXPECT_EQ(SoftSound::waitLoaded(handle), 0);
    EXPECT_FALSE(SoftSound::isLoading(handle));
    auto background = SoftSound::track(handle);
    auto reference = SoftSound::track(foreground);
    ASSERT_TRUE(background && reference);
    EXPECT_EQ(background->sampleRate, reference->sampleRate);
    EXPECT_EQ(background->channels, reference->channels);
    EXPECT_TRUE(background->samples == reference->samples);
    EXPECT_EQ(SoftSound::release(handle), 0);
    EXPECT_EQ(SoftSound::release(foreground), 0);
}

TEST_F(BackgroundLoadTest, AFileThatDoesNotDecodeSaysSoOnceWhenWaitedForAndLosesItsHandle) {
    testing::internal::CaptureStderr();
    const int handle = SoftSound::loadInBackground(audioFixture("bad_random_bytes.mp3"));
    ASSERT_GE(handle, 0) << "its first bytes could start an MPEG stream";
    // Each use waits; only the first one finds out, and says it.
    EXPECT_EQ(SoftSound::getFormat(handle, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(SoftSound::waitLoaded(handle), -1);
    EXPECT_EQ(SoftSound::release(handle), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot use track"), std::string::npos) << said;
    // The first newline has to be the last character, so a second line fails. An empty text would
    // give npos on both sides and pass; the search before this one rules that out.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
}

TEST_F(BackgroundLoadTest, WhatIsPlainlyNoTrackIsRefusedAtOnceWithoutAWorker) {
    holdDecoding();  // a worker would wait here: none may start
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"no_such_file.mp3", "No such file"},
        {"bad_empty.mp3", "empty"},
        {"bad_png_renamed.mp3", "a PNG picture"},
        {"bad_ogg_flac.oga", "FLAC inside Ogg"},
    };
    // Compared with the count before, not with zero, so tracks that were already live do not
    // matter.
    const int live = SoftSound::liveCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStderr();
        EXPECT_EQ(SoftSound::loadInBackground(audioFixture(c.file)), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find(c.file), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    }
    EXPECT_EQ(SoftSound::liveCount(), live);
}

TEST_F(BackgroundLoadTest, ReleasingWhileDecodingStopsTheWorkerAndSaysNothing) {
    const std::string path = std::string(KESTRAVA_SOURCE_DIR) + "/PlayList/02 Spectral Drift.mp3";
    const int live = SoftSound::liveCount();
    testing::internal::CaptureStderr();
    // Held at the gate, and let go into the decoding just before the release.
    holdDecoding();
    const int held = SoftSound::loadInBackground(path);
    gate->open();
    EXPECT_EQ(SoftSound::release(held), 0);
    // Still at the gate when released: let go only while the release waits for it.
    gate = std::make_shared<DecodeGate>();
    holdDecoding();
    const int waiting = SoftSound::loadInBackground(path);
    // The release below blocks this thread until the worker is done, so another thread has to open
    // the gate. The 50 ms give the release time to begin waiting.
    std::thread late([opener = gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        opener->open();
    });
    EXPECT_EQ(SoftSound::release(waiting), 0);
    late.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (int handle : {held, waiting}) {
        EXPECT_FALSE(SoftSound::isLoading(handle));
        EXPECT_EQ(SoftSound::waitLoaded(handle), -1);
    }
    EXPECT_EQ(SoftSound::liveCount(), live);
}
