#pragma once

#include "game/Shot.h"

// The boss's bullets as the pattern routines fire them: bursts of about thirty of
// one type and colour; most are small (type 0), then tama (10) and barrier (1); the
// stream bullets glow (additive). Spread over the field, slow enough to stay on it
// for a whole benchmark run.
struct BulletBurst {
    int type;
    bool additive;
};
inline constexpr BulletBurst kPatternMix[] = {{0, false}, {0, false}, {10, false}, {0, true},
                                              {1, false}, {0, false}, {10, false}, {0, false}};
inline constexpr int kBurstSize = 30;

// Appends bullets until `shot` holds `count`; the n-th bullet ever made is always the same.
// The places step over the field on a grid: x by 37 in 1,200, y by 53 in 700; each run of
// 8,400 (where both steps come round together) moves y one step on, so no two of the first
// 840,000 bullets share a place.
inline void topUpWithPatternMix(Shot& shot, int count, int& made) {
    auto& bullets = shot.getBullets();
    for (int i = static_cast<int>(bullets.size()); i < count; ++i, ++made) {
        const int burst = made / kBurstSize;
        const BulletBurst& kind = kPatternMix[burst % (sizeof kPatternMix / sizeof kPatternMix[0])];
        const float x = static_cast<float>(40 + (made * 37) % 1200);
        // The bottom fifth, where the player sits, stays clear.
        const float y = static_cast<float>(40 + ((made + made / 8400) * 53) % 700);
        bullets.emplace_back(x, y, static_cast<float>(made) * 0.7f, 0.0001f, kind.type, burst % 5,
                             0);
        if (kind.additive) bullets.back().setAdditive();
    }
}

// The routines fire too once their group's level has risen; what they add beyond
// `count` is dropped, so a benchmark draws exactly `count` bullets however long it runs.
inline void dropBulletsBeyond(Shot& shot, int count) {
    auto& bullets = shot.getBullets();
    while (static_cast<int>(bullets.size()) > count) bullets.pop_back();
}
