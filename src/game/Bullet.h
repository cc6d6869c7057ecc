#pragma once

#include "game/Task.h"

// One projectile flying straight at a constant speed until it leaves the window.
// The boss's bullets and the player's shots are both bullets; they live in a Shot's list.
class Bullet : public Task {
public:
    Bullet(float x, float y, float angle, float speed, int type, int color, int tag);

    // false once the bullet has left the window widened by half its cell.
    bool update() override;
    void draw() override;

    float getX() const { return x; }
    float getY() const { return y; }
    float getAngle() const { return angle; }
    float getSpeed() const { return speed; }
    int getType() const { return type; }
    int getColor() const { return color; }
    int getTag() const { return tag; }
    int getCount() const { return count; }
    bool isAdditive() const { return additive; }

    void setSpeed(int v);
    void setAdditive();

private:
    bool isInside() const;

    float x;
    float y;
    float angle;
    float speed;
    int type;
    int color;
    int tag;
    int count = 0;
    int w;
    int h;
    bool additive = false;
    // cos/sin of the fixed angle, so a move costs no trigonometry.
    float stepX;
    float stepY;
};
