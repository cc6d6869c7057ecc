#pragma once

#include "app/AbstractScene.h"

// The title picture and its pulsing prompt; Z opens the music select.
class TitleScene : public AbstractScene {
public:
    TitleScene(IOnSceneChangedListener* listener, const Parameter& parameter);
    void update() override;
    void draw() override;

    int getCounter() const { return counter; }
    // Opacity of the prompt at a given counter, before the blend clamps it to 255.
    static int promptAlpha(int counter);

private:
    int counter = 0;
};
