/*
 * Keeps a copy of what a running game reads, one frame at a time, and turns it into a finished
 * Replay. input() copies the keys and pad before the game updates, the position tap adds the track
 * position during that update, and updated() then appends the frame. `inFrame` links the three: it
 * is true only between input() and updated() of a frame that began in the Playing state.
 */
#include "app/replay/ReplayRecorder.h"

#include "app/GameScene.h"
#include "app/Keyboard.h"
#include "app/Pad.h"
#include "app/Version.h"
#include "app/replay/ReplayCheck.h"
#include "music/Music.h"
#include "music/SoundWave.h"
#include "music/TrackHash.h"

namespace {
constexpr int kFullLives = 2;  // a player who never lost one
}

ReplayRecorder::ReplayRecorder(Finished finished) : finished(std::move(finished)) {
    // The tap captures `this`, so the destructor has to replace it with an empty one. It returns
    // the position unchanged: recording must not alter what the game hears.
    SoundWave::setPositionTap([this](std::int64_t position) {
        if (inFrame) frame.position = position;
        return position;
    });
}

ReplayRecorder::~ReplayRecorder() { SoundWave::setPositionTap({}); }

void ReplayRecorder::gameStarted(const std::shared_ptr<GameScene>& scene) {
    game = scene;
    replay = Replay();
    replay.gameVersion = kGameVersion;
    replay.trackName = Music::getInstance().getName(scene->getMusicNum());
    replay.seed = scene->getSeed();
    const Keyboard& keyboard = Keyboard::getInstance();
    replay.start.keyPressing = keyboard.pressingCounts();
    replay.start.keyReleasing = keyboard.releasingCounts();
    replay.start.padCounts = Pad::getInstance().counts();
    SoundWave::copyState(replay.start.spectrum, replay.start.previousSpectrum,
                         replay.start.riseCount);
    frames = ReplayFrameWriter();
    frame = ReplayFrame();
    inFrame = false;
    stageBefore = 0;
}

void ReplayRecorder::input(std::array<std::uint8_t, 256>& keys, int& padBits) {
    const auto scene = game.lock();
    inFrame = scene && scene->getState() == GameScene::Playing;
    if (!inFrame) return;
    frame.keys = keys;
    frame.padBits = padBits;
    // `frame` is reused, so without this reset a frame that reads no position would keep the
    // previous frame's.
    frame.position.reset();
}

void ReplayRecorder::updated() {
    const auto scene = game.lock();
    if (!inFrame || !scene) return;
    inFrame = false;
    // A game longer than any replay may be keeps none.
    if (frames.count() == Replay::kMaxFrames) {
        // With the game forgotten, input() leaves `inFrame` false for the rest of it.
        game.reset();
        return;
    }
    // Added before the checks, so a check's frame number counts this frame too.
    frames.add(frame);
    const int stage = ReplayCheck::stageOf(*scene);
    const bool ended = scene->getState() != GameScene::Playing;
    if (ReplayCheck::isDue(frames.count(), stageBefore, stage, ended))
        replay.checks.push_back({frames.count(), ReplayCheck::checkedStage(stageBefore, stage),
                                 ReplayCheck::hashOf(*scene)});
    // Moved on last, because isDue and checkedStage compare the old stage with the new one.
    stageBefore = stage;
    if (ended) finish(*scene);
}

void ReplayRecorder::finish(const GameScene& scene) {
    game.reset();
    const auto audio = TrackHash::of(Music::getInstance().getSoftSoundHandle());
    if (!audio) return;
    replay.audioHash = *audio;
    replay.frameCount = frames.count();
    replay.frames = frames.finish();
    // Reaching kStageCount with 1 life left is not perfect; it takes both lives.
    const Outcome outcome{
        ReplayCheck::stageOf(scene),
        ReplayCheck::stageOf(scene) == kStageCount && ReplayCheck::livesOf(scene) == kFullLives};
    finished(replay, outcome);
}
