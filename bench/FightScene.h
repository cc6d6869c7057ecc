#pragma once

#include <cstdint>

#include "BulletMix.h"
#include "app/Fps.h"
#include "app/GameScene.h"
#include "app/IOnSceneChangedListener.h"
#include "game/Boss.h"
#include "game/BulletManager.h"
#include "game/EnemyManager.h"
#include "platform/system/Clock.h"

// Scenes here never leave: no key is ever down.
class StayingListener : public IOnSceneChangedListener {
public:
    void onSceneChanged(SceneId, const Parameter&, bool) override {}
};

// The real game scene, fighting, with exactly `count` boss bullets of the patterns' mix
// in every frame (what the routine fires beyond them is dropped). The clock is driven a
// 60th of a second per frame, so the movie brings a new picture on the frames its 24 fps
// give. Needs the window and the game's folder.
class FightScene {
public:
    explicit FightScene(int count) : count_(count) {
        platform::Clock::drive(0);
        for (int i = 0;
             i < 1000 && scene.getEnemyManager()->getBoss()->getState() != Boss::Fighting; ++i)
            scene.update();
        topUpWithPatternMix(shot(), count_, made_);
    }
    ~FightScene() { platform::Clock::useRealTime(); }

    Shot& shot() { return *scene.getBulletManager()->getEnemyShot(); }
    // One frame's update and draw, a 60th of a second after the last.
    void frame() {
        ++frames_;
        platform::Clock::advance(static_cast<std::int32_t>(
            frames_ * 1000 / Fps::kFramesPerSecond - (frames_ - 1) * 1000 / Fps::kFramesPerSecond));
        topUpWithPatternMix(shot(), count_, made_);
        scene.update();
        dropBulletsBeyond(shot(), count_);
        scene.draw();
    }

    StayingListener listener;
    GameScene scene{&listener, Parameter()};

private:
    int count_;
    int made_ = 0;
    std::int64_t frames_ = 0;
};
