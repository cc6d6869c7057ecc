#pragma once

#include "game/Task.h"

// The one enemy: flies home, waits, fights a stage of 2000 HP, and starts over.
class Boss : public Task {
public:
    // What getState() gives: the boss flies home and waits, or fights.
    enum State : int {
        Waiting = 1,
        Fighting = 2,
    };

    Boss(float x, float y);

    bool update() override;
    void draw() override;

    float getX() const { return x; }
    float getY() const { return y; }
    int getState() const { return state; }
    int getStage() const { return stage; }
    int getHp() const { return hp; }
    int getHpMax() const { return hpMax; }
    int getPattern() const { return pattern; }
    bool isMoving() const { return moving; }
    int getRange() const;

    // One player shot's worth of damage, in any state.
    void damage();

private:
    void nextStage(bool firstStart);
    void choosePattern();
    void moveHome(int frames);
    void moveStep();
    void waitStep();
    void startFight();
    void drawHpGauge() const;

    float x;
    float y;
    int w = 0;
    int h = 0;
    int state = Waiting;
    int stage = 0;
    int pattern = 0;
    int hpMax = 0;
    int hp = 0;
    int waitCount = 0;
    bool moving = false;
    int moveCount = 0;
    int moveFrames = 1;
    float ax = 0.0f;
    float vx = 0.0f;
    float ay = 0.0f;
    float vy = 0.0f;
    float x0 = 0.0f;
    float y0 = 0.0f;
};
