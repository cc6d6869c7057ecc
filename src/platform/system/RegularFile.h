#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Reads files that must be plain files (records, replays, tracks to copy): a folder, FIFO,
// socket or device in their place is named and refused without ever blocking, and a file
// larger than its caller could want is refused from its size, before any of it is read.
class RegularFile {
public:
    enum class Status { Read, Missing, NotRegular, TooLarge, Failed };
    struct Contents {
        Status status = Status::Failed;
        std::string bytes;       // with Read
        std::string what;        // with NotRegular: "a folder", "a FIFO", "a socket", "a device"
        std::string error;       // with Failed: why
        std::uint64_t size = 0;  // with TooLarge: what it holds
    };

    // The whole file at `path` (links followed), at most `maxBytes` of it.
    static Contents read(const std::string& path, std::uint64_t maxBytes);
    // What is at `path` when it is there and no regular file ("a FIFO"), else empty.
    static std::string oddKind(const std::string& path);
    // "a folder", "a FIFO"... for a stat mode that is not a regular file's; empty for one.
    static std::string kindOf(unsigned mode);
};

}  // namespace platform
