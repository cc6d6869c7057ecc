/*
 * Draws the result box in layers, a translucent black panel, then the text, then the pulsing
 * prompt, and watches for the key that leaves it. update advances the frame count that draw turns
 * into the prompt's opacity. The stage comes from the boss and the lives from the player, read
 * afresh on each draw.
 */
#include "view/Result.h"

#include <cmath>

#include "app/Pad.h"
#include "app/PadInput.h"
#include "app/Pi.h"
#include "app/ScreenSize.h"
#include "game/Boss.h"
#include "game/EnemyManager.h"
#include "game/Player.h"
#include "platform/text/Text.h"
#include "platform/video/Graphics.h"

using namespace platform;

namespace {
constexpr int kFullLives = 2;
constexpr int kBoxHalfWidth = 300;
constexpr int kBoxHalfHeight = 200;
constexpr int kBoxAlpha = 200;
constexpr char kHeading[] = "- Result -";
constexpr char kStageFormat[] = "到達ステージは Lv%d です";
constexpr char kPrompt[] = "Zキーを押すとタイトルに戻ります";
}  // namespace

bool Result::update(GameState& state) {
    if (Pad::getInstance().get(Fire) == 1) state = Leaving;
    ++count;
    return true;
}

int Result::getCenterX(const std::string& text) { return kScreenWidth / 2 - Text::width(text) / 2; }

int Result::promptAlpha(int count) {
    // One pulse takes 80 frames: count 0 gives 128, 20 gives 256, 40 is back at about 128 and 60
    // is close to 0.
    return static_cast<int>(128.0f + 128.0f * std::sin(kPi * static_cast<float>(count) / 40.0f));
}

std::string Result::praise(int stage, int life) {
    if (stage != kStageCount) return "";
    return life == kFullLives ? "PERFECT！" : "CONGRATULATIONS！";
}

void Result::draw(const EnemyManager& enemyManager, const Player& player) const {
    const int stage = enemyManager.getBoss()->getStage();
    const Color white = Graphics::color(255, 255, 255);
    constexpr int centerX = kScreenWidth / 2;
    constexpr int centerY = kScreenHeight / 2;

    Graphics::setBlendMode(BlendAlpha, kBoxAlpha);
    Graphics::fillRect(centerX - kBoxHalfWidth, centerY - kBoxHalfHeight, centerX + kBoxHalfWidth,
                       centerY + kBoxHalfHeight, Graphics::color(0, 0, 0));
    // Without this the text would be blended with the panel's opacity.
    Graphics::setBlendMode(BlendNone, 0);

    // Set before the getCenterX calls below, which measure the text in the current font.
    Text::setFontSize(32);
    Text::draw(getCenterX(kHeading), 380, kHeading, white);
    // Centred on the format itself, placeholder and all, as the box always was.
    Text::drawFormatted(getCenterX(kStageFormat), 480, white, kStageFormat, stage);
    const std::string praised = praise(stage, player.getLife());
    if (!praised.empty())
        Text::draw(getCenterX(praised), 530, praised, Graphics::color(255, 255, 0));

    Text::setFontSize(16);
    Graphics::setBlendMode(BlendAlpha, promptAlpha(count));
    Text::draw(getCenterX(kPrompt), 630, kPrompt, white);
    Graphics::setBlendMode(BlendNone, 0);
}
