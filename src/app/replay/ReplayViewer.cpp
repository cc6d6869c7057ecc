/*
 * Wraps a ReplayPlayer with viewing controls by deciding how many game updates run before each
 * drawn frame. wantsUpdate() is asked before every update; its first call in a frame reads the
 * keys and then adjusts the sound, so a key press takes effect in that same frame. Pausing, speed
 * and skipping change only this count and the sound, while the player still receives every update
 * that runs.
 */
#include "app/replay/ReplayViewer.h"

#include <algorithm>
#include <cstdio>

#include "app/GameScene.h"
#include "app/ScreenSize.h"
#include "app/replay/ReplayCheck.h"
#include "music/Music.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"
#include "platform/input/JoypadBits.h"
#include "platform/input/JoypadDevice.h"
#include "platform/input/KeyCode.h"
#include "platform/input/KeyboardDevice.h"
#include "platform/text/Text.h"

namespace {
constexpr int kShoulder = 7;  // either shoulder, as the pad layer reports them
constexpr int kOverlaySize = 16;
constexpr int kMargin = 8;
}  // namespace

void ReplayViewer::gameStarted(const std::shared_ptr<GameScene>& scene) {
    game = scene;
    player.gameStarted(scene);
}

int ReplayViewer::stage() const {
    const auto scene = game.lock();
    return scene ? ReplayCheck::stageOf(*scene) : 0;
}

void ReplayViewer::readControls() {
    std::array<std::uint8_t, 256> keys{};
    platform::KeyboardDevice::readState(keys);
    const int pad = platform::JoypadDevice::readFirstPad();
    const std::array<bool, 3> down = {
        keys[platform::KeySpace] != 0,
        keys[platform::KeyRight] != 0 || (pad & platform::JoypadBits::button(kShoulder)) != 0,
        keys[platform::KeyPageDown] != 0};
    // Each control acts only on the frame it goes down; holding it does nothing more. The speed
    // index wraps, so 8x is followed by 1x.
    if (down[0] && !wasDown[0]) paused = !paused;
    if (down[1] && !wasDown[1]) speedIndex = (speedIndex + 1) % std::size(kSpeeds);
    if (down[2] && !wasDown[2] && !player.hasEnded()) {
        skipping = true;
        skipFrom = stage();
    }
    wasDown = down;
}

bool ReplayViewer::wantsUpdate(int done) {
    if (done == 0) {
        readControls();
        followSound();
    }
    // Tested before the pause, so a paused viewer still runs the result, one update a frame.
    if (player.hasEnded()) {
        skipping = false;
        return done == 0;  // the result runs at the game's pace
    }
    if (skipping) {
        // A skip also runs while paused. When 1200 updates do not reach the next stage, the frame
        // is drawn and the skip goes on in the next one.
        if (stage() == skipFrom) return done < kSkipFramesPerShown;
        skipping = false;  // there: the new stage's first frame is shown
        followSound();
        return false;
    }
    // At 4x this accepts `done` 0 to 3 and refuses 4, which gives four updates.
    return !paused && done < speed();
}

void ReplayViewer::followSound() {
    const Music& music = Music::getInstance();
    const int sound = music.getSoundHandle();
    const bool wanted = !paused && !skipping && speed() == 1;
    if (!wanted) {
        platform::Sound::stop(sound);
        soundHeld = true;
        return;
    }
    // A track that was not held is left alone; restarting it every frame would break up the sound.
    if (!soundHeld) return;
    soundHeld = false;
    const auto scene = game.lock();
    const ReplayPlayer::Heard heard = player.lastHeard();
    // Before the fight nothing plays yet; after the game the track has stopped.
    if (!scene || scene->getState() != GameScene::Playing || heard.frame == 0) return;
    int rate = 0;
    if (platform::SoftSound::getFormat(music.getSoftSoundHandle(), &rate, nullptr, nullptr) != 0)
        return;
    // The game does not analyse a position every frame, so the frames played since the last one
    // are added at 60 a second. With a rate of 44100, 2 frames add 2 * 44100 / 60 = 1470.
    const std::int64_t since = player.framesPlayed() - heard.frame;
    platform::Sound::playLooping(sound, heard.position + since * rate / 60);
}

std::string ReplayViewer::overlay() const {
    const double seconds = player.framesPlayed() / 60.0;
    const int minutes = static_cast<int>(seconds / 60);
    char text[64];
    // 3750 frames are 62.5 seconds, shown as "1:02.5". The stage counts from 0, so 1 is added,
    // capped at kStageCount for when the last stage is cleared.
    std::snprintf(text, sizeof text, "%d:%04.1f  stage %d  %dx%s", minutes,
                  seconds - 60.0 * minutes, std::min(stage() + 1, kStageCount), speed(),
                  paused ? "  paused" : "");
    return text;
}

void ReplayViewer::drawOver() {
    // The font size is shared by all text, so it is put back at the end. The width has to be
    // measured after the change for the line to end at the margin.
    const int size = platform::Text::fontSize();
    platform::Text::setFontSize(kOverlaySize);
    const std::string line = overlay();
    platform::Text::draw(kScreenWidth - kMargin - platform::Text::width(line), kMargin, line,
                         platform::Graphics::color(255, 255, 255),
                         platform::Graphics::color(0, 0, 0));
    platform::Text::setFontSize(size);
}
