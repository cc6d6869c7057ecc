#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "app/ScreenSize.h"
#include "game/Boss.h"
#include "game/BulletManager.h"
#include "game/EnemyManager.h"
#include "game/Player.h"

// The game's own folder, with dat/ and PlayList/, as the current directory: the game
// objects load their pictures relative to it.
inline void useGameFolder() { ASSERT_EQ(chdir(KESTRAVA_SOURCE_DIR), 0); }

// Runs the boss alone and takes its HP in every fight until it has been beaten `times`
// times: a stage costs about 200 updates instead of a whole fight.
inline void beatBoss(EnemyManager& enemies, int times) {
    auto boss = enemies.getBoss();
    while (boss->getStage() < times) {
        enemies.update();
        if (boss->getState() == Boss::Fighting)
            while (boss->getHp() > 0) boss->damage();
    }
}

// A still boss bullet right on the player, appended to the boss's group as a pattern would.
inline void aimBulletAtPlayer(BulletManager& bullets, const Player& player) {
    bullets.getEnemyShot()->getBullets().emplace_back(player.getX(), player.getY(), 0.0f, 0.0f, 0,
                                                      0, 0);
}

// Leftmost and rightmost x of the pixels in [left, right) x [top, bottom) whose colour
// `lit` accepts; {-1, -1} when there are none. `pixels` is a screen read back.
struct Box {
    int left, top, right, bottom;
};
inline std::pair<int, int> litSpan(const std::vector<std::uint32_t>& pixels, Box box,
                                   const std::function<bool(std::uint32_t)>& lit) {
    int left = -1, right = -1;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (lit(pixels[static_cast<std::size_t>(y) * kScreenWidth + x] & 0xFFFFFF)) {
                if (left < 0 || x < left) left = x;
                if (x > right) right = x;
            }
    return {left, right};
}

inline bool isYellow(std::uint32_t rgb) {
    return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) < 60;
}
inline bool isBrightGrey(std::uint32_t rgb) {
    const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return r > 150 && g > 150 && b > 150 && std::max({r, g, b}) - std::min({r, g, b}) < 20;
}
