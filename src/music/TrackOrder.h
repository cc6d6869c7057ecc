#pragma once

#include <string>

// The order a file manager shows tracks in: letters compared without case, runs of
// digits compared as numbers ("Track 2" before "Track 10"); names that still tie are
// ordered by their bytes, so the order is total and the same on every run.
class TrackOrder {
public:
    static bool less(const std::string& a, const std::string& b);
    // <0, 0 or >0, ignoring only case and leading zeros.
    static int compareNatural(const std::string& a, const std::string& b);
};
