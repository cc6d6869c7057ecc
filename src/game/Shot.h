#pragma once

#include <list>

#include "game/Bullet.h"
#include "game/PoolAllocator.h"
#include "game/Task.h"

// A group of bullets moved, drawn and counted as one, with a difficulty level that
// rises while few bullets are created in it and falls while many are.
class Shot : public Task {
public:
    // Bullets in the order they were appended. Nodes stay put while others are appended
    // or erased, so a pass may erase its current bullet and go on, and sees bullets
    // appended during it.
    using BulletList = std::list<Bullet, PoolAllocator<Bullet>>;

    Shot() = default;

    bool update() override;
    void draw() override;
    // The "[BC:%d][L:%d]" debug line.
    void drawInfo() const;

    BulletList& getBullets() { return bullets; }
    const BulletList& getBullets() const { return bullets; }
    int getFrameCount() const { return frameCount; }
    int getLevel() const { return level; }
    int getBulletCount() const { return bulletCount; }

private:
    int frameCount = 0;
    int level = 0;
    int bulletCount = 0;
    BulletList bullets;
};
