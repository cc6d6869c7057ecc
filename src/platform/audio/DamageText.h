#pragma once

#include <string>

namespace platform {

// The words every decoder uses to say what it kept of a damaged or overlong file.
class DamageText {
public:
    static std::string seconds(double value);  // "12.3 s"
    // "damaged: skipped 2 unreadable stretches, kept 12.3 s of audio"
    static std::string skipped(int stretches, double keptSeconds);
    // "incomplete: kept 12.3 s of the 20.0 s it announces"
    static std::string incomplete(double keptSeconds, double announcedSeconds);
    // "incomplete: its end is missing, kept 12.3 s of audio"
    static std::string endMissing(double keptSeconds);
    // "longer than the game keeps: kept its first 3600.0 s"
    static std::string overlong(double keptSeconds);
    // Joins two of the above with "; ", either of which may be empty.
    static std::string join(const std::string& first, const std::string& second);
};

}  // namespace platform
