#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes a whole file so that a reader, a crash or a power cut finds the old file or the
// new one, never half of either: a temporary file beside it, flushed to the disk, then
// renamed over it.
class AtomicFile {
public:
    // False with `error` saying why; the file at `path` is then as it was.
    static bool write(const std::string& path, std::string_view bytes, std::string& error);
    // For tests: runs once the temporary file is complete, just before the rename.
    static void setBeforeRename(std::function<void()> hook);
};

}  // namespace platform
