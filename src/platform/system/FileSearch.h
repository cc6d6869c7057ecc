#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FoundEntry {
    std::string name;  // bytes as on disk, without the folder
    bool isDirectory;
};

// Entries of `folder` whose names end in one of `suffixes` (ASCII case-insensitive),
// sorted by name bytes. nullopt when the folder cannot be read or nothing matches.
class FileSearch {
public:
    static std::optional<std::vector<FoundEntry>> find(const std::string& folder,
                                                       const std::vector<std::string>& suffixes);
};

}  // namespace platform
