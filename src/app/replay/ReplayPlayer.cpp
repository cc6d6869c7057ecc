#include "app/replay/ReplayPlayer.h"

#include "app/GameScene.h"
#include "app/Keyboard.h"
#include "app/Looper.h"
#include "app/Pad.h"
#include "app/Version.h"
#include "app/replay/ReplayCheck.h"
#include "music/SoundWave.h"
#include "platform/system/Random.h"

ReplayPlayer::ReplayPlayer(Replay recorded, int holdFrames)
    : replay(std::move(recorded)), holdFrames(holdFrames), reader(replay.frames) {
    SoundWave::setPositionTap([this](std::int64_t devicePosition) {
        if (inFrame && frame.position && !positionUsed) {
            positionUsed = true;
            return *frame.position;
        }
        // The game analysed where the recording did not: it no longer follows it.
        if (inFrame) differ(ReplayCheck::checkedStage(stageBefore, stageBefore));
        return devicePosition;
    });
}

ReplayPlayer::~ReplayPlayer() { SoundWave::setPositionTap({}); }

void ReplayPlayer::attached(Looper& looper) {
    platform::Random::seed(replay.seed);
    Keyboard::getInstance().restore(replay.start.keyPressing, replay.start.keyReleasing);
    Pad::getInstance().restore(replay.start.padCounts);
    SoundWave::setState(replay.start.spectrum, replay.start.previousSpectrum,
                        replay.start.riseCount);
    Parameter parameter;
    parameter.set("MusicNum", 0);
    looper.onSceneChanged(Game, parameter, true);
}

void ReplayPlayer::gameStarted(const std::shared_ptr<GameScene>& scene) { game = scene; }

void ReplayPlayer::input(std::array<std::uint8_t, 256>& keys, int& padBits) {
    if (ended) {
        ++held;  // the result, with the player's own keys
        return;
    }
    const auto scene = game.lock();
    inFrame = scene && scene->getState() == GameScene::Playing && reader.next(frame);
    if (!inFrame) return;
    keys = frame.keys;
    padBits = frame.padBits;
    positionUsed = false;
}

void ReplayPlayer::updated() {
    const auto scene = game.lock();
    if (!inFrame || !scene) return;
    inFrame = false;
    ++played;
    if (frame.position) heard = {played, *frame.position};
    const int stage = ReplayCheck::stageOf(*scene);
    const bool gameEnded = scene->getState() != GameScene::Playing;
    if (frame.position && !positionUsed)
        differ(ReplayCheck::checkedStage(stageBefore, stageBefore));
    // The recording's own checks are compared wherever it made them: replays from before
    // the once-a-second checks hold only the stages' ends, and play as well.
    const bool stageOrGameEnded = stage != stageBefore || gameEnded;
    const bool checkDue =
        nextCheck < replay.checks.size() && replay.checks[nextCheck].frame == played;
    if (checkDue) {
        const Replay::StageCheck& check = replay.checks[nextCheck++];
        if (check.stage == ReplayCheck::checkedStage(stageBefore, stage) &&
            check.hash == ReplayCheck::hashOf(*scene))
            ++checksMatched;
        else
            differ(check.stage);
    } else if (stageOrGameEnded) {
        // The recording went on where this game cleared a stage or ended.
        differ(ReplayCheck::checkedStage(stageBefore, stageBefore));
    }
    stageBefore = stage;
    ended = gameEnded || played == replay.frameCount;
}

bool ReplayPlayer::isOver() const {
    if (!ended) return false;
    const auto scene = game.lock();
    // A game still on when the recording ran out did not follow it: no result to hold.
    return held >= holdFrames || !scene || scene->getState() != GameScene::ShowingResult;
}

void ReplayPlayer::differ(int stage) {
    // Inside a frame, the frame being played; after it, the one just played.
    if (!mismatch) mismatch = Mismatch{stage, inFrame ? played + 1 : played};
}

std::string ReplayPlayer::verdict() const {
    if (mismatch) {
        std::string text = "the game differs from the recording in stage " +
                           std::to_string(mismatch->stage) + " (frame " +
                           std::to_string(mismatch->frame) + ")";
        // The likeliest cause, when it is there to see.
        if (replay.gameVersion != kGameVersion)
            text += "; it was recorded by Kestrava " + replay.gameVersion;
        return text;
    }
    const std::string checks =
        std::to_string(checksMatched) + " of " + std::to_string(replay.checks.size()) + " checks";
    if (!ended)
        return "stopped after " + std::to_string(played) + " of " +
               std::to_string(replay.frameCount) + " frames, matching the recording so far (" +
               checks + ")";
    return "the game matches the recording (" + checks + ")";
}
