#pragma once

#include <functional>

class Looper;

// One pass of the main loop, the one the game (System), kestrava-sim, the tests and the
// benchmarks all run: the window's messages, the clear, the frame, its present, the 60 Hz
// wait. Each step runs only while the ones before succeeded. The frame is shown as soon as it
// is drawn and the wait comes after it, so the keys are read as late as the schedule allows.
class FramePass {
public:
    // Where a runner looks in between the steps; each is optional.
    struct Hooks {
        // After the messages, before the clear: the devices' state is read; a frame's time
        // starts here.
        std::function<void()> afterMessages;
        // The frame shown, before the wait: a frame's time ends here.
        std::function<void()> afterPresent;
    };

    // The pass around the looper's frame (input, update, draw, frame rate). False when a step
    // of the window fails (it was closed): the main loop ends. A replay played to its end is
    // the caller's to see (Looper::isOver).
    static bool run(Looper& looper, const Hooks& hooks = {});
    // The same steps around any frame, without the wait: for the benchmarks of one scene.
    static bool around(const std::function<void()>& frame, const Hooks& hooks = {});
};
