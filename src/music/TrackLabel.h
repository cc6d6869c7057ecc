#pragma once

#include <string>

// A track name as its row shows it: whole, or cut to what fits plus "…".
class TrackLabel {
public:
    static const std::string kEllipsis;

    // Measured with the current font size; cuts only between whole UTF-8 characters.
    static std::string fit(const std::string& name, int maxWidth);
};
