#include "app/Looper.h"

#include "app/Error.h"
#include "app/GameScene.h"
#include "app/Keyboard.h"
#include "app/Pad.h"
#include "app/TitleScene.h"
#include "music/Music.h"
#include "music/MusicSelectScene.h"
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

bool Looper::loop() {
    frame();
    fps.wait();
    return true;
}

void Looper::frame() {
    Keyboard::getInstance().update();
    Pad::getInstance().update();
    sceneStack.top()->update();
    sceneStack.top()->draw();
    fps.draw();
}

void Looper::onSceneChanged(SceneId scene, const Parameter& parameter, bool stackClear) {
    if (stackClear) {
        while (!sceneStack.empty()) sceneStack.pop();
    }
    switch (scene) {
    case Title:
        sceneStack.push(std::make_shared<TitleScene>(this, parameter));
        break;
    case Game:
        sceneStack.push(std::make_shared<GameScene>(this, parameter));
        break;
    case MusicSelect:
        sceneStack.push(std::make_shared<MusicSelectScene>(this, parameter));
        break;
    default:
        Error::finish("あるはずのないシーンが呼ばれました", "Looper::onSceneChanged", __LINE__);
    }
}
