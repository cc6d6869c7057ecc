#pragma once

class Looper;

// Whoever holds the keys in a simulated run: decides them before each frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Sets the headless keys for `frame` (counted from 1), seeing the game as the last
    // frame left it.
    virtual void press(int frame, const Looper& looper) = 0;
};
