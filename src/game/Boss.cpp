/*
 * Runs the enemy as a cycle of flying home, waiting and fighting, one stage per round. update()
 * moves it, then begins the next stage if a fight has used up its HP, then counts the wait.
 * nextStage() starts the flight and the wait together, and startFight() refills the HP. damage()
 * only lowers hp, so a stage ends at the next update(), not at the hit itself.
 */
#include "game/Boss.h"

#include <algorithm>
#include <cmath>

#include "app/Pi.h"
#include "app/ScreenSize.h"
#include "pattern/Pattern.h"
#include "platform/system/Random.h"
#include "platform/video/Graphics.h"
#include "platform/video/MaskScreen.h"
#include "resource/Image.h"
#include "resource/MaskImage.h"

using platform::Graphics;

namespace {
constexpr float kHomeX = kScreenWidth / 2;
constexpr float kHomeY = 200.0f;
constexpr int kMoveFrames = 60;
// Counted from the same moment as the 60-frame flight, so the boss rests at home for about 80
// updates before it fights.
constexpr int kWaitFrames = 140;
constexpr int kFullHp = 2000;
constexpr int kDamage = 2;
constexpr int kGaugeDots = 1800;
constexpr float kGaugeRadius = 135.0f;
constexpr int kMaskBlockHalf = 25;
}  // namespace

Boss::Boss(float x, float y) : x(x), y(y) {
    // A missing picture leaves 0 x 0, and so a hit radius of 0.
    int width = 0;
    int height = 0;
    if (Graphics::getImageSize(Image::getInstance().getBoss(), &width, &height) == 0) {
        w = width;
        h = height;
    }
    nextStage(true);
}

int Boss::getRange() const { return std::min(w, h) / 2; }

// A full stage takes 1000 hits. Hits while waiting cannot clear a stage, since update() tests hp
// only when fighting, and startFight() overwrites hp.
void Boss::damage() { hp -= kDamage; }

bool Boss::update() {
    if (moving) moveStep();
    // Must come before the wait test: a stage ended here counts its first waiting step in the same
    // update.
    if (state == Fighting && hp < 1) nextStage(false);
    if (state == Waiting) waitStep();
    return true;
}

void Boss::nextStage(bool firstStart) {
    // Raised to 0 just below, so the first stage is 0.
    if (firstStart) stage = -1;
    state = Waiting;
    stage += 1;
    choosePattern();
    waitCount = 0;
    moveHome(kMoveFrames);
}

void Boss::choosePattern() {
    // Three neighbouring routines, moving up the table as the stages go on.
    if (stage == 0) {
        pattern = Pattern::AimedRings;
    } else if (stage <= 3) {
        pattern = platform::Random::next(2) + Pattern::AimedRings;
    } else if (stage <= 6) {
        // The lowest choice is 1, 2 and 3 at stages 4, 5 and 6.
        pattern = platform::Random::next(2) + (stage - 3);
    } else if (stage <= 9) {
        pattern = platform::Random::next(2) + Pattern::EmittersAndStreams;
    }
}

void Boss::moveHome(int frames) {
    // Zero frames would divide by zero below.
    const int n = frames == 0 ? 1 : frames;
    moving = true;
    moveCount = 0;
    moveFrames = n;
    const float dx = x - kHomeX;
    // Speed and braking are chosen so that the boss slows to a stop at home. From 300 dots away in
    // 60 frames, vx is 10 and ax is 1/6: after 60 frames it has covered 600 - 300 = 300.
    vx = 2.0f * dx / static_cast<float>(n);
    ax = 2.0f * dx / static_cast<float>(n * n);
    x0 = x;
    const float dy = y - kHomeY;
    vy = 2.0f * dy / static_cast<float>(n);
    ay = 2.0f * dy / static_cast<float>(n * n);
    y0 = y;
}

void Boss::moveStep() {
    // t runs from 0 to n - 1, so the first step leaves the boss where it was, and a 300-dot flight
    // ends about 0.08 short of home.
    const float t = static_cast<float>(moveCount);
    x = x0 - (t * vx - 0.5f * ax * t * t);
    y = y0 - (t * vy - 0.5f * ay * t * t);
    moveCount += 1;
    if (moveCount >= moveFrames) moving = false;
}

void Boss::waitStep() {
    waitCount += 1;
    // The test is strict: the fight starts on the 141st step.
    if (waitCount > kWaitFrames) startFight();
}

void Boss::startFight() {
    state = Fighting;
    hpMax = kFullHp;
    hp = kFullHp;
    waitCount = 0;
}

void Boss::draw() {
    const Image& image = Image::getInstance();
    if (hp > 0) {
        const int mask = MaskImage::getInstance().getMaskBlock50();
        // Centres the block on the leftmost point of the gauge's circle: for a boss at (640, 200)
        // its corner is at (480, 175).
        platform::MaskScreen::drawMask(static_cast<int>(x - kMaskBlockHalf - kGaugeRadius),
                                       static_cast<int>(y - kMaskBlockHalf), mask,
                                       platform::MaskCopyAll);
        Graphics::setBlendMode(platform::BlendAlpha, 32);
        Graphics::drawRotatedImage(x, y, 1.0, 0.0, image.getBossHpRing(), true);
        Graphics::setBlendMode(platform::BlendNone, 0);
    }
    Graphics::setDrawFilter(platform::FilterBilinear);
    Graphics::setBlendMode(platform::BlendAdd, 255);
    drawHpGauge();
    Graphics::setDrawFilter(platform::FilterNearest);
    Graphics::setBlendMode(platform::BlendNone, 0);
    // Turned off after the gauge, so the mask does not cut the boss's own picture.
    platform::MaskScreen::setEnabled(false);

    Graphics::drawRotatedImage(x, y, 1.0, 0.0, image.getBoss(), true);
}

void Boss::drawHpGauge() const {
    const int dot = Image::getInstance().getBossHp();
    // At 2000 HP a dot stands for about 1.11 HP, so 1000 HP draws about 900 dots, half the circle.
    // Before the first fight hpMax and hp are both 0, and the strict comparison below then draws
    // nothing.
    const float hpPerDot = static_cast<float>(hpMax) / kGaugeDots;
    for (int i = 0; i <= kGaugeDots; ++i) {
        // The threshold only grows with i: the first dot not drawn ends the gauge.
        if (!(static_cast<float>(hp) > static_cast<float>(i) * hpPerDot)) break;
        // 900 dots make half a turn, 0.2 degrees each, starting at the boss's right.
        const float a = static_cast<float>(i) * kPi / 900.0f;
        const float px = std::cos(a) * kGaugeRadius + x;
        const float py = std::sin(a) * kGaugeRadius + y;
        // Each dot's top faces the boss's centre.
        const float turn = std::atan2(y - py, x - px) + (kPi / 180.0f) * 90.0f;
        Graphics::drawRotatedImage(px, py, 0.5, turn, dot, true);
    }
}
