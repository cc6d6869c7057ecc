/*
 * Lists one folder, without descending into subfolders, and keeps the names that end in a wanted
 * suffix. The error_code overloads turn file system errors into results instead of exceptions.
 */
#include "platform/system/FileSearch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {
bool endsWithIgnoringCase(const std::string& name, const std::string& suffix) {
    // The comparison below walks the whole suffix, so a shorter name would be read past its start.
    if (name.size() < suffix.size()) return false;
    // Compares from the last character backwards: for "A.PNG" and ".png" it matches g, n, p and
    // the dot, then stops.
    return std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}
}  // namespace

std::optional<std::vector<FoundEntry>> FileSearch::find(const std::string& folder,
                                                        const std::vector<std::string>& suffixes) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return std::nullopt;

    std::vector<FoundEntry> found;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        // A failure midway ends the listing but keeps the entries found so far.
        if (error) break;
        // Names stay the bytes on disk, whatever their encoding.
        std::string name = it->path().filename().native();
        // none_of is true for an empty list, so no suffixes means no matches, while an empty
        // suffix matches every name.
        if (std::none_of(suffixes.begin(), suffixes.end(), [&name](const std::string& suffix) {
                return endsWithIgnoringCase(name, suffix);
            }))
            continue;
        std::error_code statError;
        // When the type cannot be read this is false, and the entry is still listed.
        bool isDirectory = it->is_directory(statError);
        found.push_back({std::move(name), isDirectory});
    }
    if (found.empty()) return std::nullopt;
    // Byte order puts "B.png" before "a.png".
    std::sort(found.begin(), found.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
    return found;
}

}  // namespace platform
