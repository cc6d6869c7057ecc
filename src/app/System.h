#pragma once

// The process: window set-up, the main loop, shutdown.
class System {
public:
    bool initialize();
    void main();
    int finalize();
};
