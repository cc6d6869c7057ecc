#include "app/Looper.h"

#include "app/Error.h"
#include "app/GameScene.h"
#include "app/Keyboard.h"
#include "app/Pad.h"
#include "app/TitleScene.h"
#include "music/Music.h"
#include "music/MusicSelectScene.h"
#include "platform/input/JoypadDevice.h"
#include "platform/input/KeyboardDevice.h"
#include "resource/Image.h"
#include "resource/MaskImage.h"

Looper::Looper() {
    // Everything loads before the first frame, in this order.
    Image::getInstance().load();
    Music::getInstance().load();
    MaskImage::getInstance().load();
    sceneStack.push(std::make_shared<TitleScene>(this, Parameter()));
}

std::vector<std::string> Looper::startupFiles() {
    std::vector<std::string> files = Image::files();
    files.emplace_back(MaskImage::kMaskBlock50File);
    return files;
}

Looper::~Looper() {
    // Scenes go from the top down.
    while (!sceneStack.empty()) sceneStack.pop();
}

void Looper::frame() {
    for (int done = 0; session ? session->wantsUpdate(done) : done == 0; ++done) {
        readInput();
        updateScene();
    }
    drawScene();
    if (session) session->drawOver();
    fps.draw();
}

void Looper::readInput() {
    // The keyboard first: the joypad folds the keyboard's counts of the same frame in.
    std::array<std::uint8_t, Keyboard::kKeyCount> keys{};
    platform::KeyboardDevice::readState(keys);
    int padBits = platform::JoypadDevice::readFirstPad();
    if (session) session->input(keys, padBits);
    Keyboard::getInstance().update(keys);
    Pad::getInstance().update(padBits);
}

void Looper::updateScene() {
    sceneStack.top()->update();  // may change scenes
    if (session) session->updated();
}

// The scene on top now: after a change, the new one, drawn once before its first update.
void Looper::drawScene() { sceneStack.top()->draw(); }

void Looper::setSession(ReplaySession* newSession) {
    session = newSession;
    if (session) session->attached(*this);
}

void Looper::onSceneChanged(SceneId scene, const Parameter& parameter, bool stackClear) {
    if (stackClear) {
        while (!sceneStack.empty()) sceneStack.pop();
    }
    switch (scene) {
    case Title:
        sceneStack.push(std::make_shared<TitleScene>(this, parameter));
        break;
    case Game: {
        auto game = std::make_shared<GameScene>(this, parameter);
        sceneStack.push(game);
        if (session) session->gameStarted(game);
        break;
    }
    case MusicSelect:
        sceneStack.push(std::make_shared<MusicSelectScene>(this, parameter));
        break;
    default:
        Error::finish("あるはずのないシーンが呼ばれました", "Looper::onSceneChanged", __LINE__);
    }
}
