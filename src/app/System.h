#pragma once

class Looper;
class ReplaySession;

// The process: window set-up, the main loop, shutdown.
class System {
public:
    bool initialize();
    // Runs until the window closes, or the session is over.
    void main(ReplaySession* session = nullptr);
    int finalize();

private:
    // One pass of the main loop: messages, clear, one frame, present, the 60 Hz wait. False
    // ends the loop.
    static bool pass(Looper& looper);
};
