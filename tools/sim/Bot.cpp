#include "Bot.h"

#include <cmath>

#include "app/GameScene.h"
#include "app/Looper.h"
#include "game/Boss.h"
#include "game/BulletManager.h"
#include "game/EnemyManager.h"
#include "game/Player.h"
#include "platform/input/KeyCode.h"
#include "platform/input/KeyboardDevice.h"

using namespace platform;

namespace {
constexpr float kDangerRadius = 90.0f;  // bullets further away are left alone
constexpr float kHomeY = 768.0f;        // where the player starts: room to dodge both ways
constexpr float kStep = 4.5f;           // half a frame's move: closer than this is "there"
constexpr float kFieldLeft = 40.0f, kFieldRight = 1240.0f, kFieldTop = 40.0f, kFieldBottom = 920.0f;
constexpr float kWallMargin = 60.0f;

void hold(int key) { KeyboardDevice::setHeadlessKey(key, true); }

// Holds the arrow keys that move by `dx`, `dy` (their signs only).
void steer(float dx, float dy) {
    if (dx < -kStep) hold(KeyLeft);
    if (dx > kStep) hold(KeyRight);
    if (dy < -kStep) hold(KeyUp);
    if (dy > kStep) hold(KeyDown);
}
}  // namespace

void Bot::press(int, const Looper& looper) {
    KeyboardDevice::releaseAllHeadlessKeys();
    const auto* game = dynamic_cast<const GameScene*>(looper.currentScene());
    if (game && game->getState() == GameScene::Playing) {
        fight(*game);
        zDown = true;
        return;
    }
    // Menus and the result react to Z going down, so it is tapped every other frame.
    zDown = !zDown;
    if (zDown) hold(KeyZ);
}

void Bot::fight(const GameScene& game) {
    hold(KeyZ);
    const Player& player = *game.getPlayer();
    const float px = player.getX(), py = player.getY();

    // The nearest bullet that is still coming closer.
    const Bullet* threat = nullptr;
    float nearest = kDangerRadius * kDangerRadius;
    for (const Bullet& bullet : game.getBulletManager()->getEnemyShot()->getBullets()) {
        const float rx = px - bullet.getX(), ry = py - bullet.getY();
        const float distance = rx * rx + ry * ry;
        const bool approaching =
            rx * std::cos(bullet.getAngle()) + ry * std::sin(bullet.getAngle()) > 0.0f;
        if (approaching && distance < nearest) {
            nearest = distance;
            threat = &bullet;
        }
    }
    if (!threat) {
        steer(game.getEnemyManager()->getBoss()->getX() - px, kHomeY - py);
        return;
    }
    // Step off the bullet's line, sideways to its flight, away from the walls.
    const float ux = std::cos(threat->getAngle()), uy = std::sin(threat->getAngle());
    const float rx = px - threat->getX(), ry = py - threat->getY();
    const float along = rx * ux + ry * uy;
    float ax = rx - along * ux, ay = ry - along * uy;
    if (std::fabs(ax) < 1.0f &&
        std::fabs(ay) < 1.0f) {  // dead on: sideways, towards the field's middle
        const float toMiddle = -uy * ((kFieldLeft + kFieldRight) / 2 - px) +
                               ux * ((kFieldTop + kFieldBottom) / 2 - py);
        const float side = toMiddle < 0.0f ? -1.0f : 1.0f;
        ax = -uy * side;
        ay = ux * side;
    }
    if ((ax < 0 && px < kFieldLeft + kWallMargin) || (ax > 0 && px > kFieldRight - kWallMargin))
        ax = -ax;
    if ((ay < 0 && py < kFieldTop + kWallMargin) || (ay > 0 && py > kFieldBottom - kWallMargin))
        ay = -ay;
    const float length = std::sqrt(ax * ax + ay * ay);
    steer(ax / length * 9.0f, ay / length * 9.0f);
}
