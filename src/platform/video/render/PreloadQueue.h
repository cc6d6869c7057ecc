#pragma once

#include <SDL.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/movie/MovieStream.h"

namespace platform {

// Files read ahead on one worker thread, in the order given: pictures decoded, movies
// read in and set decoding their first frames. The loaders take a file's outcome once, waiting for
// it if the worker has not got there yet, so what they load is what they would have read
// themselves. Internal to src/platform.
class PreloadQueue {
public:
    static PreloadQueue& instance();
    ~PreloadQueue();  // stops the worker after its current file and frees what was never taken

    // Main thread. `afterwards` runs on the worker when the files are done. A second call
    // drops what the first read and nobody took.
    void start(const std::vector<std::string>& paths,
               std::vector<std::function<void()>> afterwards);

    // True when `path` was queued and not taken yet: its outcome moves into the arguments
    // (the picture, or nullptr with the reason in `error`).
    bool takePicture(const std::string& path, SDL_Surface*& pixels, std::string& error);
    // The movie, or nullptr when it cannot be opened.
    bool takeMovie(const std::string& path, std::unique_ptr<MovieStream>& movie);

private:
    struct Entry {
        std::string path;
        bool done = false;
        bool taken = false;
        SDL_Surface* pixels = nullptr;
        std::string error;
        std::unique_ptr<MovieStream> movie;
    };

    void stop();
    void work(std::vector<std::function<void()>> afterwards);
    // The first untaken entry for `path`, once the worker is done with it; nullptr if none.
    // Needs mutex_ held through `lock`.
    Entry* finished(const std::string& path, std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> entries_;  // fixed once the worker runs
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace platform
