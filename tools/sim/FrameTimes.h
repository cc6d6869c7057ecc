#pragma once

#include <string>
#include <vector>

// The wall-clock time of every frame of a run, and the distribution a player feels.
class FrameTimes {
public:
    void add(double ms) { times.push_back(ms); }
    bool empty() const { return times.empty(); }
    // The longest of frames first..last (counted from 1).
    double worst(int first, int last) const;
    // "median 4.1 ms, 99th percentile 9.8 ms, worst 15.2 ms (frame 812), over 16.7 ms: 0, over 33
    // ms: 0"
    std::string summary() const;

private:
    std::vector<double> times;
};
