#include "platform/system/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/system/AtomicFile.h"

namespace platform {

namespace {
// Far longer than any holder keeps it: one file written and flushed.
constexpr auto kLongestWait = std::chrono::seconds(10);
constexpr auto kRetry = std::chrono::milliseconds(5);
}  // namespace

FileLock::FileLock(const std::string& path) {
    const std::filesystem::path file(AtomicFile::target(path));
    // Appended, not "." + name: GCC 12 misreads that as an overlapping copy in Release.
    std::string name = ".";
    name += file.filename().string();
    name += ".lock";
    const std::filesystem::path lock = file.parent_path() / name;
    // Non-blocking and never through a link: only a regular file of our own is locked.
    fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        fd = -1;
        return;
    }
    const auto giveUp = std::chrono::steady_clock::now() + kLongestWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > giveUp) {
            ::close(fd);
            fd = -1;
            return;
        }
        std::this_thread::sleep_for(kRetry);
    }
}

FileLock::~FileLock() {
    if (fd >= 0) ::close(fd);  // closing drops the lock
}

}  // namespace platform
