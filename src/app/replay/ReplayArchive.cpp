/*
 * Keeps finished replays as files in one folder and thins out the old ones. store() encodes a
 * replay, tries numbered names until one is free, and calls prune() once the file is written. The
 * names carry all the state: the time stamp gives the age and the record mark exempts a file from
 * removal, so fileName() and the two name tests have to change together.
 */
#include "app/replay/ReplayArchive.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <system_error>
#include <vector>

#include "platform/system/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

constexpr char kExtension[] = ".kreplay";
constexpr char kRecordMark[] = " [record]";
constexpr std::size_t kMaxTrackBytes = 100;
constexpr int kMostCopies = 1000;

// The track's file name without its extension, safe and short enough for a file name; it
// never holds a bracket, so only the archive writes the record mark.
std::string trackPart(const std::string& trackName) {
    std::string stem = fs::path(trackName).stem().string();
    if (stem.size() > kMaxTrackBytes) {
        // Steps back to the start of a UTF-8 character so that none is split: if a three-byte one
        // starts at byte 99, the cut moves from 100 to 99 and drops it whole.
        std::size_t cut = kMaxTrackBytes;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    for (char& c : stem) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '_';
        // A track called "Song [record]" would otherwise give a name that isRecordName() accepts,
        // and prune() would never remove it.
        if (c == '[') c = '(';
        if (c == ']') c = ')';
    }
    return stem;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string ReplayArchive::fileName(const std::string& trackName, bool setRecord,
                                    const std::tm& when, int copy) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S ", &when);
    std::string name = stamp + trackPart(trackName);
    // The copy number goes before the mark, since isRecordName() looks for the mark right before
    // the extension.
    if (copy > 1) name += " (" + std::to_string(copy) + ")";
    if (setRecord) name += kRecordMark;
    return name + kExtension;
}

bool ReplayArchive::isReplayName(const std::string& name) {
    static const std::regex stamped(R"(^\d{4}-\d\d-\d\d \d\d-\d\d-\d\d .*\.kreplay$)");
    return std::regex_match(name, stamped);
}

bool ReplayArchive::isRecordName(const std::string& name) {
    return isReplayName(name) && endsWith(name, std::string(kRecordMark) + kExtension);
}

std::optional<std::string> ReplayArchive::store(const Replay& replay, bool setRecord,
                                                std::time_t when, std::string& error) const {
    if (folder.empty()) {
        error = "there is no home folder to keep it in";
        return std::nullopt;
    }
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        error = made.message();
        return std::nullopt;
    }
    // Copied at once, as localtime() hands out storage that later calls overwrite.
    const std::tm local = *std::localtime(&when);
    // Another game may take a name at the same time: only a free one is ever written.
    const std::string bytes = replay.encode();
    for (int copy = 1; copy <= kMostCopies; ++copy) {
        const fs::path path = fs::path(folder) / fileName(replay.trackName, setRecord, local, copy);
        bool taken = false;
        if (platform::AtomicFile::create(path.string(), bytes, error, taken)) {
            prune();
            return path.string();
        }
        // Another name helps only when this one was taken; after any other failure the loop ends
        // with the error as create() left it.
        if (!taken) return std::nullopt;
    }
    error = "every name for it in that second is taken";
    return std::nullopt;
}

void ReplayArchive::removeLeftovers() const {
    if (!folder.empty()) platform::AtomicFile::removeLeftovers(folder, kExtension);
}

void ReplayArchive::prune() const {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (isReplayName(it->path().filename().string()) && it->is_regular_file(error))
            names.push_back(it->path().filename().string());
    // The names start with the time: newest first.
    std::sort(names.rbegin(), names.rend());
    // Records count among the newest too: of 53 replays the three oldest are looked at, and if one
    // of them is a record, two go and 51 stay.
    for (std::size_t i = kKept; i < names.size(); ++i)
        if (!isRecordName(names[i])) fs::remove(fs::path(folder) / names[i], error);
}
