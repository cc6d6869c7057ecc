#pragma once

#include <memory>
#include <stack>
#include <string>
#include <vector>

#include "app/AbstractScene.h"
#include "app/Fps.h"
#include "app/IOnSceneChangedListener.h"
#include "app/replay/ReplaySession.h"

// Owns the scene stack and runs one frame of the scene on top.
class Looper : public IOnSceneChangedListener {
public:
    Looper();
    // The files construction loads, in its order: they can be read before the window opens.
    static std::vector<std::string> startupFiles();
    ~Looper() override;
    // One frame (readInput and updateScene, as often as a replay session asks, drawScene, the
    // frame rate), and the 60 Hz wait: the steps FramePass runs around the window's.
    void frame();
    void waitForNextFrame() { fps.wait(); }
    bool isOver() const { return session && session->isOver(); }  // the replay played is over
    void onSceneChanged(SceneId scene, const Parameter& parameter, bool stackClear) override;
    // Games from now on are shown to `session` (null: none), which must outlive the Looper.
    void setSession(ReplaySession* session);

    // For tests and tools.
    AbstractScene* currentScene() const { return sceneStack.top().get(); }
    std::size_t depth() const { return sceneStack.size(); }
    const Fps& getFps() const { return fps; }

private:
    // The keyboard, then the joypad, which folds the keyboard in; a replay keeps or replaces them.
    void readInput();
    // The scene on top, then the replay's note of the frame.
    void updateScene();
    void drawScene();

    std::stack<std::shared_ptr<AbstractScene>> sceneStack;
    Fps fps;
    ReplaySession* session = nullptr;
};
