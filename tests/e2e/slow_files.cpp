// Preloaded into the game by the end-to-end tests to make its start-up slow: each file it
// opens under dat/ first waits KESTRAVA_SLOW_FILES_MS milliseconds and is written, one name
// a line, to the file KESTRAVA_SLOW_FILES_LOG. A test can then see how far loading went.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using OpenAt = int (*)(int, const char*, int, ...);

void slowDown(const char* path) {
    if (!path || (std::strncmp(path, "dat/", 4) != 0 && !std::strstr(path, "/dat/"))) return;
    if (const char* log = std::getenv("KESTRAVA_SLOW_FILES_LOG")) {
        static const auto openAt = next<OpenAt>("openat");
        const int fd = openAt(AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // One write per line: the test reads the file while the game writes it.
            char line[4096];
            const int length = std::snprintf(line, sizeof line, "%s\n", path);
            if (length > 0) {
                const ssize_t written = write(fd, line, static_cast<std::size_t>(length));
                static_cast<void>(written);
            }
            close(fd);
        }
    }
    if (const char* ms = std::getenv("KESTRAVA_SLOW_FILES_MS")) {
        const long wait = std::atol(ms);
        timespec delay{wait / 1000, (wait % 1000) * 1000000};
        while (nanosleep(&delay, &delay) != 0) {
        }
    }
}

mode_t modeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

FILE* fopen(const char* path, const char* mode) {
    slowDown(path);
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    slowDown(path);
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    slowDown(path);
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    slowDown(path);
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    slowDown(path);
    static const auto real = next<OpenAt>("openat");
    return real(folder, path, flags, mode);
}

}  // extern "C"
