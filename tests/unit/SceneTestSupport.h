#pragma once

#include <vector>

#include "app/IOnSceneChangedListener.h"
#include "app/Keyboard.h"
#include "app/Pad.h"
#include "platform/input/JoypadDevice.h"
#include "platform/input/KeyboardDevice.h"

// Records the scene changes a scene asks for, instead of making scenes.
struct RecordingListener : IOnSceneChangedListener {
    struct Request {
        SceneId scene;
        Parameter parameter;
        bool stackClear;
    };
    std::vector<Request> requests;

    void onSceneChanged(SceneId scene, const Parameter& parameter, bool stackClear) override {
        requests.push_back({scene, parameter, stackClear});
    }
};

// Reads the scripted devices into the input singletons, as a frame does.
inline void readInput() {
    Keyboard::getInstance().update();
    Pad::getInstance().update();
}

// Every key and pad bit up, and the counters brought back to rest.
inline void releaseAllInput() {
    platform::KeyboardDevice::releaseAllHeadlessKeys();
    platform::JoypadDevice::setHeadlessBits(0);
    readInput();
}

// One frame with `key` going down, then one with it back up; `scene` runs in both.
template <typename Scene>
void tapKey(Scene& scene, int key) {
    platform::KeyboardDevice::setHeadlessKey(key, true);
    readInput();
    scene.update();
    platform::KeyboardDevice::setHeadlessKey(key, false);
    readInput();
    scene.update();
}
