#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds background decoding back until the test opens it: a disk or machine as slow as
// the test likes. A gate left shut opens by itself after a while, so a fault that waits
// for the decoding on the main thread fails the test instead of hanging it.
class DecodeGate {
public:
    void pass() {
        std::unique_lock lock(mutex_);
        opened_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};
