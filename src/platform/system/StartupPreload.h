#pragma once

#include <string>
#include <vector>

namespace platform {

// Start-up work that needs no window, begun before the window opens so that it runs on
// a worker thread while the window and its renderer start: the given pictures and movies
// are read in that order, then the default font is looked up and the spectrum transforms
// are planned. Loading a file later takes what was read (waiting for it if need be), so
// the result is the same as without this; a file never loaded is freed at exit.
class StartupPreload {
public:
    // Main thread, before the loads it is for.
    static void begin(const std::vector<std::string>& paths);
};

}  // namespace platform
