/*
 * Runs one worker thread over a fixed list of files, then over a list of follow-up tasks. The
 * mutex guards the done and stopping flags, and the condition variable wakes a loader waiting for
 * its file. Taking an outcome hands its ownership to the caller; what is left over is freed when
 * the queue stops or starts again.
 */
#include "platform/video/render/PreloadQueue.h"

#include <SDL_image.h>

#include "platform/video/render/PngFile.h"

namespace platform {

namespace {
bool isMoviePath(const std::string& path) {
    return path.size() >= 4 && SDL_strcasecmp(path.c_str() + path.size() - 4, ".ogv") == 0;
}
}  // namespace

PreloadQueue& PreloadQueue::instance() {
    static PreloadQueue queue;
    return queue;
}

PreloadQueue::~PreloadQueue() { stop(); }

void PreloadQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Joined without the mutex, which the worker needs in order to see the flag and finish.
    // Afterwards the entries belong to this thread alone.
    if (worker_.joinable()) worker_.join();
    for (Entry& entry : entries_)
        if (entry.pixels) SDL_FreeSurface(entry.pixels);
    entries_.clear();
    stopping_ = false;
}

void PreloadQueue::start(const std::vector<std::string>& paths,
                         std::vector<std::function<void()>> afterwards) {
    stop();
    // The PNG reader sets itself up on first use; done here, not on two threads at once.
    IMG_Init(IMG_INIT_PNG);
    // Sized before the thread starts, since the worker holds references into the vector.
    entries_.resize(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) entries_[i].path = paths[i];
    worker_ = std::thread(
        [this, afterwards = std::move(afterwards)]() mutable { work(std::move(afterwards)); });
}

void PreloadQueue::work(std::vector<std::function<void()>> afterwards) {
    for (Entry& entry : entries_) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        // Only the worker touches an entry until it is marked done.
        if (isMoviePath(entry.path)) {
            if (auto decoder = MovieDecoder::open(entry.path))
                entry.movie = std::make_unique<MovieStream>(std::move(decoder));
        } else
            entry.pixels = PngFile::load(entry.path, entry.error);
        {
            // Setting the flag under the mutex also makes the outcome written before it visible to
            // the waiting thread.
            std::lock_guard lock(mutex_);
            entry.done = true;
        }
        changed_.notify_all();
    }
    for (auto& task : afterwards) {
        {
            std::lock_guard lock(mutex_);
            // Asked before each task, so stopping waits for at most the one already running.
            if (stopping_) return;
        }
        task();
    }
}

PreloadQueue::Entry* PreloadQueue::finished(const std::string& path,
                                            std::unique_lock<std::mutex>& lock) {
    for (Entry& entry : entries_) {
        // Skipping taken entries lets a path queued twice be taken twice, in order.
        if (entry.taken || entry.path != path) continue;
        // Waiting releases the mutex, so the worker can go on and mark the entry.
        changed_.wait(lock, [&] { return entry.done; });
        entry.taken = true;
        return &entry;
    }
    return nullptr;
}

bool PreloadQueue::takePicture(const std::string& path, SDL_Surface*& pixels, std::string& error) {
    std::unique_lock lock(mutex_);
    Entry* entry = finished(path, lock);
    if (!entry) return false;
    pixels = entry->pixels;
    error = std::move(entry->error);
    // Cleared so that stop() does not free a surface the caller now owns.
    entry->pixels = nullptr;
    return true;
}

bool PreloadQueue::takeMovie(const std::string& path, std::unique_ptr<MovieStream>& movie) {
    std::unique_lock lock(mutex_);
    Entry* entry = finished(path, lock);
    if (!entry) return false;
    // A movie that failed to open still returns true, with a null pointer.
    movie = std::move(entry->movie);
    return true;
}

}  // namespace platform
