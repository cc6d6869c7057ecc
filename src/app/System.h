#pragma once

class ReplaySession;

// The process: window set-up, the main loop, shutdown.
class System {
public:
    bool initialize();
    // Runs until the window closes, or the session is over.
    void main(ReplaySession* session = nullptr);
    int finalize();
};
