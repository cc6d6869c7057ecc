// A records file from any bytes: its good lines must write themselves back and parse the
// same, and every bad line is named by a line number the text has.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "music/TrackRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<TrackRecords::BadLine> bad;
    const TrackRecords::Table table = TrackRecords::parse(text, bad);
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const auto& line : bad)
        if (line.number < 1 || line.number > lines || line.why.empty()) std::abort();
    const TrackRecords::Table again = TrackRecords::parse(TrackRecords::format(table), bad);
    if (!bad.empty() || again != table) std::abort();
    return 0;
}
