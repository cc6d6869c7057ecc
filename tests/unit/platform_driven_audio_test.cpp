#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AudioTestSupport.h"
#include "OwnProcess.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"

using platform::SoftSound;
using platform::Sound;

// Driving is for the whole process and must come before its first sound, and the tests
// after it need the device: this one runs in a process of its own.
TEST(SoundDrivenByFrames, PositionsMoveExactlyOneFramesWorthPerFrameAndNeverByThemselves) {
    inProcessOfItsOwn([&] {
        ASSERT_TRUE(Sound::driveByFrames());

        struct Case {
            int rate;
            int loopFrames;
        };
        const Case cases[] = {
            {44100, 44100 * 2}, {48000, 48000}, {22050, 22050 / 3}};  // 735, 800, 367.5 a frame
        int sounds[3];
        for (int i = 0; i < 3; ++i) {
            int soft = SoftSound::createFromSamples(
                cases[i].rate, 1, steadySine(cases[i].rate, cases[i].loopFrames, {440}));
            sounds[i] = Sound::createFromSoftSound(soft, 3);
            ASSERT_GE(sounds[i], 0);
        }
        // Started a few frames apart: each counts from its own start.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(Sound::playLooping(sounds[i]), 0);
            EXPECT_EQ(Sound::position(sounds[i]), 0);
            Sound::advanceFrame();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // real time does not count
        EXPECT_EQ(Sound::position(sounds[0]), 3 * 735);

        for (int frame = 3; frame < 200; ++frame) Sound::advanceFrame();
        for (int i = 0; i < 3; ++i) {
            const std::int64_t framesPlayed = 200 - i;
            EXPECT_EQ(Sound::position(sounds[i]),
                      framesPlayed * cases[i].rate / 60 % cases[i].loopFrames)
                << cases[i].rate << " Hz";
        }

        // Stopped, a sound keeps its place; played again, it starts over.
        ASSERT_EQ(Sound::stop(sounds[1]), 0);
        const std::int64_t stoppedAt = Sound::position(sounds[1]);
        Sound::advanceFrame();
        EXPECT_EQ(Sound::position(sounds[1]), stoppedAt);
        ASSERT_EQ(Sound::playLooping(sounds[1]), 0);
        Sound::advanceFrame();
        EXPECT_EQ(Sound::position(sounds[1]), 800);
    });
}
