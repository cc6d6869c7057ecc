#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes a whole file so that a reader, a crash or a power cut finds the old file or the
// new one, never half of either: a temporary file beside it, flushed to the disk, then
// renamed over it. Only a regular file is ever replaced: a link is followed and the file
// it points to replaced in its own folder; a folder, FIFO, socket or device is refused.
class AtomicFile {
public:
    // False with `error` saying why; the file at `path` is then as it was.
    static bool write(const std::string& path, std::string_view bytes, std::string& error);
    // As write(), but a file already at `path` is never replaced: false with `taken` set.
    static bool create(const std::string& path, std::string_view bytes, std::string& error,
                       bool& taken);
    // The file that a write to `path` replaces: `path` with its links followed.
    static std::string target(const std::string& path);
    // Removes in `folder` what writes to names ending in `nameEnd` left behind when their
    // process died before renaming them; a write still under way is left alone.
    static void removeLeftovers(const std::string& folder, const std::string& nameEnd);
    // For tests: runs once the temporary file is complete, just before the rename.
    static void setBeforeRename(std::function<void()> hook);
};

}  // namespace platform
