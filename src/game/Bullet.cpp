/*
 * Moves a projectile along a fixed heading, decides when it has left the window and draws it. The
 * constructor turns the angle into a unit step and looks up the cell size for the type. Each
 * update scales that step by the current speed, so setSpeed changes the next move but not the
 * heading.
 */
#include "game/Bullet.h"

#include <cmath>

#include "app/Pi.h"
#include "app/ScreenSize.h"
#include "platform/video/Graphics.h"
#include "resource/ImageBullet.h"

using platform::Graphics;

namespace {
// A bullet survives anywhere during its first 59 updates.
constexpr int kGraceUpdates = 60;
}  // namespace

Bullet::Bullet(float x, float y, float angle, float speed, int type, int color, int tag)
    : x(x),
      y(y),
      angle(angle),
      speed(speed),
      type(type),
      color(color),
      tag(tag),
      stepX(std::cos(angle)),
      stepY(std::sin(angle)) {
    const wh_t& size = ImageBullet::getInstance().getSize(static_cast<unsigned>(type));
    w = size.w;
    h = size.h;
}

bool Bullet::update() {
    x += stepX * speed;
    y += stepY * speed;
    count += 1;
    return isInside();
}

bool Bullet::isInside() const {
    // update raises count before this test, so the 60th update is the first that can return false;
    // until then a bullet may start or stray outside the window.
    if (count < kGraceUpdates) return true;
    const int halfWidth = w / 2;
    const int halfHeight = h / 2;
    if (x < static_cast<float>(-halfWidth)) return false;
    if (x > static_cast<float>(kScreenWidth + halfWidth)) return false;
    if (y < static_cast<float>(-halfHeight)) return false;
    if (y > static_cast<float>(kScreenHeight + halfHeight)) return false;
    return true;
}

void Bullet::draw() {
    if (additive) Graphics::setBlendMode(platform::BlendAdd, 255);
    const int handle =
        ImageBullet::getInstance().get(static_cast<unsigned>(type), static_cast<unsigned>(color));
    // Turned a further quarter so the top of the cell faces the direction of flight.
    Graphics::drawRotatedImage(x, y, 1.0, angle + kPi / 2.0f, handle, true, false);
    // The blend mode outlives this call, so it is put back here; otherwise whatever is drawn next
    // would be added too.
    if (additive) Graphics::setBlendMode(platform::BlendNone, 0);
}

void Bullet::setSpeed(int v) { speed = static_cast<float>(v); }

void Bullet::setAdditive() { additive = true; }
