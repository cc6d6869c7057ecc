/*
 * Loads a whole plain file into memory under a size limit and reports the outcome as a status. The
 * kind of file is checked by path, then again on the open descriptor; after that the size is
 * compared with the limit and the content is read. The naming of kinds is shared with callers that
 * want to know what stands at a path.
 */
#include "platform/system/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

std::string RegularFile::kindOf(unsigned mode) {
    // Empty means a regular file, so callers test the text itself instead of a flag.
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a file";
}

std::string RegularFile::oddKind(const std::string& path) {
    struct stat status {};
    // A failed stat also gives empty, so an empty answer does not prove that a file is there.
    if (::stat(path.c_str(), &status) != 0) return {};
    return kindOf(status.st_mode);
}

RegularFile::Contents RegularFile::read(const std::string& path, std::uint64_t maxBytes) {
    Contents contents;
    auto failed = [&contents](int error) {
        contents.status = Status::Failed;
        contents.error = std::strerror(error);
        return contents;
    };
    // Looked at before the open, which has effects of its own on some devices.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            contents.status = Status::Missing;
            return contents;
        }
        return failed(errno);
    }
    contents.what = kindOf(status.st_mode);
    if (!contents.what.empty()) {
        contents.status = Status::NotRegular;
        return contents;
    }
    // Non-blocking, and checked again once open: it may have been swapped for a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    // Closes the descriptor on each return below, after the error text has been made.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &status) != 0) return failed(errno);
    contents.what = kindOf(status.st_mode);
    if (!contents.what.empty()) {
        contents.status = Status::NotRegular;
        return contents;
    }
    contents.size = static_cast<std::uint64_t>(status.st_size);
    if (contents.size > maxBytes) {
        contents.status = Status::TooLarge;
        return contents;
    }
    // It may grow while it is read: never past the limit.
    std::string bytes(static_cast<std::size_t>(contents.size), '\0');
    std::size_t have = 0;
    for (;;) {
        // A full buffer grows by up to 64 KiB, but to no more than one byte past the limit; that
        // extra byte arriving proves the file too large. With a limit of 100 and a 10-byte file
        // the buffer goes from 10 to 101, and the next read returns 0 at the end of the file.
        if (have == bytes.size()) {
            if (bytes.size() > maxBytes) break;
            bytes.resize(std::min<std::uint64_t>(bytes.size() + 65536, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(errno);
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    if (bytes.size() > maxBytes) {
        contents.size = bytes.size();
        contents.status = Status::TooLarge;
        return contents;
    }
    contents.bytes = std::move(bytes);
    contents.status = Status::Read;
    return contents;
}

}  // namespace platform
