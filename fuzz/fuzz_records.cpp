// A records file from any bytes: what parses must write itself back and parse the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "music/TrackRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto table = TrackRecords::parse(text, error);
    if (!table) {
        if (error.empty()) std::abort();
        return 0;
    }
    const auto again = TrackRecords::parse(TrackRecords::format(*table), error);
    if (!again || *again != *table) std::abort();
    return 0;
}
