#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "resource/Singleton.h"

// Each track's best game, by the hash of its decoded audio, so a renamed or retagged file
// keeps its record: the most stages cleared, and whether all of them were cleared without
// losing a life. Kept in a small text file a person can read, written whole each time.
class TrackRecords : public Singleton<TrackRecords> {
    friend class Singleton<TrackRecords>;

public:
    struct Record {
        int stage = 0;
        bool perfect = false;
        std::string track;  // its file name when it was last played; empty once another took it
        bool operator==(const Record&) const = default;
    };
    using Table = std::map<std::uint64_t, Record>;

    // Reads the records at `path` and keeps them there from now on. A file that does not
    // parse is set aside beside it, with one line on stderr, and the records start afresh.
    void open(const std::string& path);
    // No file again: nothing known, nothing written.
    void close();

    // The record of the track listed under `fileName`; null for a track never played.
    const Record* findByName(const std::string& fileName) const;
    const Record* find(std::uint64_t audioHash) const;
    // A finished game on a track: true when it set the track's record (a first game always
    // does). Writes the file when anything changed; a failed write says so on stderr.
    bool offer(std::uint64_t audioHash, const std::string& fileName, int stage, bool perfect);

    // What the music select shows: "Lv4", or "PERFECT".
    static std::string label(const Record& record);
    static std::string format(const Table& table);
    // nullopt with `error` ("line 3: …") for text that format() would not have written.
    static std::optional<Table> parse(std::string_view text, std::string& error);

private:
    TrackRecords() = default;
    void setAside(const std::string& why);
    void save() const;

    std::string path;  // empty: nothing is written
    Table table;
    // findByName's index over `table`, built at its first use after any change.
    mutable std::optional<std::unordered_map<std::string, std::uint64_t>> byName;
};
