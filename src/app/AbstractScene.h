/*
 * Base for scenes: each supplies its own update and draw, and asks for a scene change through the
 * kept listener.
 */
#pragma once

#include "app/IOnSceneChangedListener.h"
#include "app/Parameter.h"

class AbstractScene {
public:
    AbstractScene(IOnSceneChangedListener* listener, const Parameter&) : listener(listener) {}
    virtual ~AbstractScene() = default;
    virtual void update() = 0;
    virtual void draw() = 0;

protected:
    IOnSceneChangedListener* listener;  // the Looper, which outlives every scene
};
