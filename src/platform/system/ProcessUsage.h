#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What the process holds at one moment: memory, files, threads and the platform's
// handles. Long runs compare two of these to find what leaks.
struct ProcessUsage {
    std::int64_t residentBytes = -1;  // -1 where the system does not tell
    std::int64_t peakResidentBytes = -1;
    int openFiles = -1;
    int threads = -1;
    int sounds = 0;
    int softSounds = 0;
    int images = 0;

    static ProcessUsage now();
    // "resident 85.2 MB (peak 120.4 MB), open files 9, threads 4, sounds 1, soft sounds 1, images
    // 40"
    std::string describe() const;
};

}  // namespace platform
