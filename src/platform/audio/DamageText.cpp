/*
 * Builds the notices as plain strings; every duration in them goes through seconds(), so all show
 * one decimal.
 */
#include "platform/audio/DamageText.h"

#include <cstdio>

namespace platform {

std::string DamageText::seconds(double value) {
    char text[32];
    // Rounds, so 12.34 gives "12.3 s"; snprintf cuts the text at 31 characters rather than overrun
    // the buffer.
    std::snprintf(text, sizeof text, "%.1f s", value);
    return text;
}

std::string DamageText::skipped(int stretches, double keptSeconds) {
    return "damaged: skipped " + std::to_string(stretches) + " unreadable stretch" +
           (stretches > 1 ? "es" : "") + ", kept " + seconds(keptSeconds) + " of audio";
}

std::string DamageText::incomplete(double keptSeconds, double announcedSeconds) {
    return "incomplete: kept " + seconds(keptSeconds) + " of the " + seconds(announcedSeconds) +
           " it announces";
}

std::string DamageText::endMissing(double keptSeconds) {
    return "incomplete: its end is missing, kept " + seconds(keptSeconds) + " of audio";
}

std::string DamageText::overlong(double keptSeconds) {
    return "longer than the game keeps: kept its first " + seconds(keptSeconds);
}

std::string DamageText::join(const std::string& first, const std::string& second) {
    // An empty side adds no separator, and two empty sides give an empty string, so results can be
    // joined repeatedly.
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + "; " + second;
}

}  // namespace platform
