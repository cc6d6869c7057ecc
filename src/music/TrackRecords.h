#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resource/Singleton.h"

// Each track's best game, by the hash of its decoded audio, so a renamed or retagged file
// keeps its record: the most stages cleared, and whether all of them were cleared without
// losing a life. Kept in a small text file a person can read, written whole each time; games
// running at once each add theirs to what the file holds.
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
    // Far beyond a lifetime of tracks; a file larger than that is not the game's.
    static constexpr std::uint64_t kMaxFileBytes = 64ull << 20;

    // A line of the file that format() would not have written.
    struct BadLine {
        int number = 0;  // from 1
        std::string why;
        bool operator==(const BadLine&) const = default;
    };

    // Reads the records at `path` and keeps them there from now on; what killed writes left
    // beside it goes. A file with damaged lines is kept as it was beside it, with one line on
    // stderr, and its good lines stay; a folder, FIFO or device there is refused the same way
    // and no records are kept.
    void open(const std::string& path);
    // No file again: nothing known, nothing written.
    void close();

    // The record of the track listed under `fileName`; null for a track never played.
    const Record* findByName(const std::string& fileName) const;
    const Record* find(std::uint64_t audioHash) const;
    // A finished game on a track: true when it set the track's record (a first game always
    // does), against the records of the file as it is now, which other games may have
    // changed. `beforeWrite` runs (with that answer) before the file is written, all under a
    // lock that other games' offers wait for. Writes the file when anything changed; a
    // failed write says so on stderr.
    bool offer(std::uint64_t audioHash, const std::string& fileName, int stage, bool perfect,
               const std::function<void(bool setRecord)>& beforeWrite = {});

    // What the music select shows: "Lv4", or "PERFECT".
    static std::string label(const Record& record);
    static std::string format(const Table& table);
    // The records of `text`, and in `bad` the lines that format() would not have written.
    static Table parse(std::string_view text, std::vector<BadLine>& bad);

private:
    TrackRecords() = default;
    // The file as it is now; nullopt (said on stderr, and nothing written from then on) when
    // it cannot be used.
    std::optional<Table> readNow();
    bool setAside(const std::string& text, const std::vector<BadLine>& bad, const Table& good);
    void merge(const Table& onDisk);
    void save() const;

    std::string path;  // empty: nothing is written
    Table table;
    // findByName's index over `table`, built at its first use after any change.
    mutable std::optional<std::unordered_map<std::string, std::uint64_t>> byName;
};
