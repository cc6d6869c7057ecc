#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "SceneTestSupport.h"
#include "app/FramePass.h"
#include "app/GameScene.h"
#include "app/Looper.h"
#include "game/Boss.h"
#include "game/EnemyManager.h"
#include "platform/input/KeyCode.h"
#include "platform/input/KeyboardDevice.h"
#include "platform/video/Window.h"

// A game folder in a scratch place: dat/ with the chosen pictures linked from the
// game's own, nothing else. `keep` decides, by path under dat/, which files go in.
template <typename Keep>
void linkGameData(const std::filesystem::path& folder, Keep keep) {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(KESTRAVA_SOURCE_DIR) / "dat";
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), source);
        if (!keep(relative.generic_string())) continue;
        fs::create_directories((folder / "dat" / relative).parent_path());
        fs::create_symlink(entry.path(), folder / "dat" / relative);
    }
}

// The real Looper, frame by frame as the main loop runs it, with scripted keys.
class GameRun {
public:
    GameRun() { looper.emplace(); }

    void frame() { FramePass::run(*looper, {beforeLoop, {}}); }
    void tap(int key) {
        platform::KeyboardDevice::setHeadlessKey(key, true);
        frame();
        platform::KeyboardDevice::setHeadlessKey(key, false);
        frame();
    }
    GameScene* game() const { return dynamic_cast<GameScene*>(looper->currentScene()); }
    // Title, then the first row of the music select: the game's first frame has run.
    GameScene* startFirstTrack() {
        tap(platform::KeyZ);
        tap(platform::KeyZ);
        return game();
    }
    // Plays until the boss fights (it flies in and waits first), then `fightFrames` more.
    // False when the boss never fights or the game scene is gone.
    bool playIntoTheFight(int fightFrames) {
        for (int i = 0; i < 1000 && game() && !fighting(); ++i) frame();
        if (!game() || !fighting()) return false;
        for (int i = 0; i < fightFrames && game(); ++i) frame();
        return game() != nullptr;
    }
    bool fighting() const {
        return game()->getEnemyManager()->getBoss()->getState() == Boss::Fighting;
    }

    std::optional<Looper> looper;
    std::function<void()> beforeLoop;  // after the message pump, as a device's state is read
};
