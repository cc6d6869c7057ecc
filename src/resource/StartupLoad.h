#pragma once

#include <functional>
#include <string>
#include <vector>

// One picture of the start-up: where its handle goes and the file it comes from.
struct StartupPicture {
    int* handle;
    std::string path;
};

// The pictures loaded before the first frame, one after another. Before each, the window's
// messages go through, so a request to close (the window, SIGTERM, SIGINT) stops a slow
// start-up at once instead of after its last picture.
class StartupLoad {
public:
    using Loader = std::function<int(const std::string& path)>;

    // Every handle is -1 until its picture is loaded. False when a request to close
    // stopped the loading; the pictures left keep -1.
    static bool run(const std::vector<StartupPicture>& pictures, const Loader& load);
};
