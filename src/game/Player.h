#pragma once

#include "app/ScreenSize.h"
#include "game/Task.h"

// The character the user steers inside the play field (40..1240, 40..920).
class Player : public Task {
public:
    Player() = default;

    bool update() override;
    void draw() override;

    float getX() const { return x; }
    float getY() const { return y; }
    int getLife() const { return life; }
    int getInvincible() const { return invincible; }
    int getRange() const { return 1; }
    int getImageIndex() const { return imageIndex; }
    int getMotion() const { return motion; }
    bool isEntering() const { return entering != 0; }

    // Called by the collision judge, only while getInvincible() is 0.
    void hit();

private:
    void updateEntering();
    void move();
    void animate();

    float x = kScreenWidth / 2;
    float y = 768.0f;
    int entering = 0;
    int life = 2;
    int count = 0;
    int invincible = 0;
    int imageIndex = 0;
    int motion = 0;
};
