/*
 * Shows the title picture with a prompt that pulses until Z is pressed. update() either asks the
 * listener for the music select or advances counter, and draw() turns that counter into the
 * prompt's opacity.
 */
#include "app/TitleScene.h"

#include <cmath>

#include "app/Keyboard.h"
#include "app/Pi.h"
#include "app/ScreenSize.h"
#include "platform/input/KeyCode.h"
#include "platform/text/Text.h"
#include "platform/video/Graphics.h"
#include "resource/Image.h"

using namespace platform;

namespace {
constexpr char kPrompt[] = "Zキーを押してください";
constexpr int kPromptY = 920;
}  // namespace

TitleScene::TitleScene(IOnSceneChangedListener* listener, const Parameter& parameter)
    : AbstractScene(listener, parameter) {}

void TitleScene::update() {
    // Only the keyboard's Z starts: Return and the joypad do not.
    if (Keyboard::getInstance().getPressingCount(KeyZ) == 1) {
        listener->onSceneChanged(MusicSelect, Parameter(), false);
        return;
    }
    ++counter;
}

int TitleScene::promptAlpha(int counter) {
    // A pulse lasts 80 counts: opacity starts at 128, peaks near 256 at count 20 and falls to
    // about 0 at 60.
    float angle = (kPi / 40.0f) * static_cast<float>(counter);
    auto wave = static_cast<float>(std::sin(static_cast<double>(angle)));
    return static_cast<int>(128.0f * wave + 128.0f);
}

void TitleScene::draw() {
    Graphics::drawImage(0, 0, Image::getInstance().getTitle(), true);
    Text::setFontSize(16);
    Graphics::setBlendMode(BlendAlpha, promptAlpha(counter));
    // Centres the prompt: a width of 200 gives x = 540.
    int x = kScreenWidth / 2 - Text::width(kPrompt) / 2;
    Text::draw(x, kPromptY, kPrompt, Graphics::color(255, 255, 255), 0);
    // Puts blending back so the fade does not reach later drawing.
    Graphics::setBlendMode(BlendNone, 0);
}
