/*
 * Steers the player, brings it back after a hit and picks its animation image. Each update settles
 * the entering state, then counts, moves and animates. These steps share count: hit zeroes it to
 * mark a restart, updateEntering reads it as a timer, and animate zeroes it when a turn starts or
 * is released. A pad value of 1 is taken as a fresh press, any positive value as held.
 */
#include "game/Player.h"

#include <cmath>

#include "app/Pad.h"
#include "app/PadInput.h"
#include "platform/video/Graphics.h"
#include "resource/Image.h"

using platform::Graphics;

namespace {
constexpr float kFieldLeft = 40.0f;
constexpr float kFieldTop = 40.0f;
constexpr float kFieldRight = 40.0f + 1200.0f;
constexpr float kFieldBottom = 40.0f + 880.0f;
constexpr float kStep = 9.0f;
constexpr int kInvincibleFrames = 120;
constexpr int kEnteringFrames = 60;

int held(int input) { return Pad::getInstance().get(input); }

int directionsHeld() { return held(Left) + held(Right) + held(Down) + held(Up); }

// Moves one coordinate by d, stopping at the field's edges.
float clampedStep(float position, float d, float low, float high) {
    if (position + d < low) return low;
    if (position + d > high) return high;
    return position + d;
}
}  // namespace

bool Player::update() {
    updateEntering();
    count += 1;
    move();
    animate();
    return true;
}

void Player::hit() {
    entering = 1;
    life -= 1;
    count = 0;
}

void Player::updateEntering() {
    const int directions = directionsHeld();
    // hit leaves count at 0, so this has to run before update raises it, or the return to the
    // start position would be skipped.
    if (count == 0 && entering == 1) {
        // First update after a hit: back at the bottom centre of the field.
        x = kScreenWidth / 2;
        y = kFieldBottom;
        invincible += 1;
    }
    if (entering == 1) {
        y = static_cast<float>(static_cast<double>(y) - 1.5);
        if (count > kEnteringFrames || directions != 0) entering = 0;
    }
    if (invincible > 0) {
        // The update that restarts the player passes both increments, taking invincible from 0 to
        // 2; later updates add one each until 121 becomes 0.
        invincible += 1;
        if (invincible > kInvincibleFrames) invincible = 0;
    }
}

void Player::move() {
    float dx = 0.0f;
    float dy = 0.0f;
    if (held(Left) > 0) dx -= kStep;
    if (held(Right) > 0) dx += kStep;
    if (held(Down) > 0) dy += kStep;
    if (held(Up) > 0) dy -= kStep;
    // Dividing by the root of 2 keeps a diagonal step 9 long, about 6.36 on each axis. Opposite
    // keys cancel to 0 and so do not count as an axis.
    if (dx != 0.0f && dy != 0.0f) {
        dx = static_cast<float>(dx / std::sqrt(2.0));
        dy = static_cast<float>(dy / std::sqrt(2.0));
    }
    if (held(Slow) > 0) {
        dx /= 3;
        dy /= 3;
    }
    x = clampedStep(x, dx, kFieldLeft, kFieldRight);
    y = clampedStep(y, dy, kFieldTop, kFieldBottom);
}

void Player::animate() {
    // motion 1..4 walk left, right, down, up; 5..8 play the same turn back on release.
    const int pressOrder[] = {Left, Right, Down, Up};
    for (int i = 0; i < 4; ++i) {
        if (held(pressOrder[i]) == 1) {
            motion = i + 1;
            count = 0;
            break;
        }
    }
    // This needs all four directions released; a left turn, motion 1, then becomes 5 and starts
    // from count 0.
    if (directionsHeld() == 0 && motion >= 1 && motion <= 4) {
        motion += 4;
        count = 0;
    }

    // At count 7 the phase is 1, so motion 1 shows image 16; from count 15 on it cycles through 3,
    // 4 and 5. Motions 5 to 8 run the phase backwards, so releasing left shows 17, 16, 15.
    const int phase = (count % 15) / 5;
    imageIndex = motion <= 4 ? phase : 2 - phase;
    switch (motion) {
    case 1:
        imageIndex += count < 15 ? 15 : 3;
        break;
    case 2:
        imageIndex += count < 15 ? 18 : 6;
        break;
    case 3:
        imageIndex += count < 5 ? 21 : 9;
        break;
    case 4:
        imageIndex += count < 5 ? 22 : 12;
        break;
    case 5:
        if (count < 15)
            imageIndex += 15;
        else
            motion = 0;
        break;
    case 6:
        if (count < 15)
            imageIndex += 18;
        else
            motion = 0;
        break;
    case 7:
        // Below count 5 the reversed phase is 2, so this gives 21, the same image motion 3 starts
        // with.
        if (count < 5)
            imageIndex += 19;
        else
            motion = 0;
        break;
    case 8:
        if (count < 5)
            imageIndex += 20;
        else
            motion = 0;
        break;
    default:
        break;
    }
}

void Player::draw() {
    Graphics::drawRotatedImage(x, y, 1.0, 0.0, Image::getInstance().getPlayer(imageIndex), true);
    if (held(Slow) > 0)
        Graphics::drawRotatedImage(x, y, 1.0, 0.0, Image::getInstance().getHitMark(), true);
}
