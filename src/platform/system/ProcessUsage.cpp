/*
 * Takes a snapshot of what the process holds and puts it into one line of text. now() reads
 * memory, open files and threads from Linux's /proc and asks the audio and image code for their
 * live counts. describe() works only on the stored values, so it can be called later without
 * reading anything again.
 */
#include "platform/system/ProcessUsage.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"
#include "platform/video/render/ImageStore.h"

namespace platform {

namespace {

// Entries of a /proc folder, less the one the listing itself opens (for fd).
int entriesIn(const char* folder, int own) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        ++count;
    // The iterator's own descriptor shows up in /proc/self/fd, so 8 entries with own = 1 mean 7
    // open files. A folder that cannot be read to its end gives -1, not a partial count.
    return error ? -1 : count - own;
}

// A "VmHWM:   123456 kB" line of /proc/self/status, in bytes.
std::int64_t statusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // stoll skips the blanks after the colon and stops before "kB": 123456 becomes 126418944
    // bytes, which megabytes() shows as "120.6 MB".
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1)) * 1024;
    return -1;
}

std::string megabytes(std::int64_t bytes) {
    // Negative stands for a value that could not be read, such as the -1 of statusBytes().
    if (bytes < 0) return "?";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace

ProcessUsage ProcessUsage::now() {
    ProcessUsage usage;
    std::ifstream statm("/proc/self/statm");
    std::int64_t sizePages = 0, residentPages = 0;
    // statm counts in pages, so the figure is scaled by the system's page size.
    if (statm >> sizePages >> residentPages)
        usage.residentBytes = residentPages * sysconf(_SC_PAGESIZE);
    usage.peakResidentBytes = statusBytes("VmHWM");
    usage.openFiles = entriesIn("/proc/self/fd", 1);
    usage.threads = entriesIn("/proc/self/task", 0);
    usage.sounds = Sound::liveCount();
    usage.softSounds = SoftSound::liveCount();
    usage.images = ImageStore::instance().liveCount();
    return usage;
}

std::string ProcessUsage::describe() const {
    return "resident " + megabytes(residentBytes) + " (peak " + megabytes(peakResidentBytes) +
           "), open files " + std::to_string(openFiles) + ", threads " + std::to_string(threads) +
           ", sounds " + std::to_string(sounds) + ", soft sounds " + std::to_string(softSounds) +
           ", images " + std::to_string(images);
}

}  // namespace platform
