/*
 * Puts a whole file in place by building it under a temporary name in the target's own folder,
 * flushing it and renaming it. write() follows links first and replaces the file it ends at, while
 * create() takes the path as it stands and gives up when the name exists. Both flush the folder
 * after the rename and delete the temporary file when the rename fails. removeLeftovers() reads
 * the same name pattern back to find files whose writer has died.
 */
#include "platform/system/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/system/RegularFile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr char kTemporaryMark[] = ".tmp-";
constexpr int kMostLinks = 40;  // as the kernel follows

std::function<void()>& beforeRename() {
    static std::function<void()> hook;
    return hook;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// So the rename itself survives a power cut.
void syncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which means the current folder. Failures are
    // ignored, since the rename has already taken effect by now.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A folder, FIFO, socket or device at `path` is never written over.
bool isReplaceable(const fs::path& path, std::string& error) {
    struct stat status {};
    // lstat looks at the entry itself, and a failure counts as replaceable so that a target that
    // does not exist yet can be written.
    if (::lstat(path.c_str(), &status) != 0) return true;
    const std::string odd = RegularFile::kindOf(status.st_mode);
    if (odd.empty()) return true;
    error = "it is " + odd + ", not a file";
    return false;
}

// The new bytes, complete and flushed, in a hidden file beside `target` (a rename cannot
// cross file systems) whose name is never another's; empty with `error` when it failed.
fs::path writeTemporary(const fs::path& target, std::string_view bytes, std::string& error) {
    static std::atomic<unsigned> counter{0};
    // Appended piece by piece: GCC 12 misreads "literal" + std::string as an overlapping copy.
    std::string name = ".";
    name += target.filename().string();
    name += kTemporaryMark;
    name += std::to_string(::getpid());
    name += '-';
    // The process id separates processes and the atomic counter separates writes within one, from
    // different threads too. O_EXCL still refuses a name that exists.
    name += std::to_string(counter++);
    const fs::path temporary = target.parent_path() / name;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return {};
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept because close() may change errno. The file is closed whether or not the write
    // succeeded, and a failed close counts as a failed write.
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        error = std::strerror(written ? errno : writeErrno);
        ::unlink(temporary.c_str());
        return {};
    }
    if (beforeRename()) beforeRename()();
    return temporary;
}

// Moves `temporary` to `target` unless a file is there; false with errno set.
bool renameNoReplace(const fs::path& temporary, const fs::path& target) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These three mean the flag is not supported; other errors, EEXIST among them, go straight
    // back for create() to read.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    // A file system without it: a hard link is made only where no name is.
    if (::link(temporary.c_str(), target.c_str()) != 0) return false;
    ::unlink(temporary.c_str());
    return true;
}

bool isRunning(std::string_view pid) {
    int value = 0;
    const auto [end, failure] = std::from_chars(pid.data(), pid.data() + pid.size(), value);
    // Text that is not a positive number counts as running, so the file is kept; kill() would take
    // 0 or a negative value as a process group. Signal 0 only tests for existence, and an error
    // such as EPERM still means a live process.
    if (failure != std::errc() || end != pid.data() + pid.size() || value <= 0) return true;
    return value == ::getpid() || ::kill(value, 0) == 0 || errno != ESRCH;
}

}  // namespace

std::string AtomicFile::target(const std::string& path) {
    fs::path at(path);
    for (int hop = 0; hop < kMostLinks; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(at, error))) break;
        const fs::path to = fs::read_symlink(at, error);
        if (error) break;
        // A relative link counts from its own folder: /a/b/save pointing to ../c/save becomes
        // /a/b/../c/save.
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return at.string();
}

bool AtomicFile::write(const std::string& path, std::string_view bytes, std::string& error) {
    const fs::path target(AtomicFile::target(path));
    if (!isReplaceable(target, error)) return false;
    const fs::path temporary = writeTemporary(target, bytes, error);
    if (temporary.empty()) return false;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(target.parent_path());
    return true;
}

bool AtomicFile::create(const std::string& path, std::string_view bytes, std::string& error,
                        bool& taken) {
    taken = false;
    const fs::path target(path);
    std::error_code notThere;
    // Spares writing a file in vain. Links are not followed, so a dangling one takes the name too.
    // A file that appears after this check is caught by renameNoReplace().
    if (fs::symlink_status(target, notThere).type() != fs::file_type::not_found) {
        taken = true;
        error = "the name is taken";
        return false;
    }
    const fs::path temporary = writeTemporary(target, bytes, error);
    if (temporary.empty()) return false;
    if (!renameNoReplace(temporary, target)) {
        taken = errno == EEXIST;
        error = taken ? "the name is taken" : std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(target.parent_path());
    return true;
}

void AtomicFile::removeLeftovers(const std::string& folder, const std::string& nameEnd) {
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
        // ".NAME.tmp-PID-N", as writeTemporary names them.
        const std::string name = it->path().filename().string();
        // For .score.dat.tmp-4821-0 the mark is at 10, so the written name is score.dat, the tail
        // 4821-0 and the process id 4821. The last mark counts, as the written name may contain
        // one itself.
        const std::size_t mark = name.rfind(kTemporaryMark);
        if (name.size() < 2 || name[0] != '.' || mark == std::string::npos) continue;
        const std::string_view written = std::string_view(name).substr(1, mark - 1);
        const std::string_view tail =
            std::string_view(name).substr(mark + sizeof kTemporaryMark - 1);
        const std::size_t dash = tail.find('-');
        if (!written.ends_with(nameEnd) || dash == std::string_view::npos) continue;
        std::error_code kind;
        if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
        if (!isRunning(tail.substr(0, dash))) fs::remove(it->path(), kind);
    }
}

void AtomicFile::setBeforeRename(std::function<void()> hook) { beforeRename() = std::move(hook); }

}  // namespace platform
