#pragma once

#include <string>

namespace platform {

// An exclusive lock between processes on the file at `path`, held while the object lives:
// on a hidden file beside the file that a write to `path` replaces (`.NAME.lock`), since
// that file itself is renamed over. Waits a few seconds at most for another holder.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock could not be had (no such folder, read-only, held too long).
    bool isHeld() const { return fd >= 0; }

private:
    int fd = -1;
};

}  // namespace platform
