#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "app/replay/Replay.h"

// The replays folder: each finished game's replay, named by the date and time it ended and
// its track. The newest kKept stay, and any that set a track's record stay for good; no
// other file in the folder is ever touched.
class ReplayArchive {
public:
    static constexpr int kKept = 50;

    explicit ReplayArchive(std::string folder) : folder(std::move(folder)) {}

    // Writes the replay under a name no file has yet, then removes the oldest ones past
    // kKept. The new file's path, or nullopt with `error` saying why it could not be written.
    std::optional<std::string> store(const Replay& replay, bool setRecord, std::time_t when,
                                     std::string& error) const;

    // "2025-06-01 14-03-59 01 Neon Kestrel.kreplay", " [record]" before the extension when
    // it set a record, and " (2)" and so on when the name was taken in that second.
    static std::string fileName(const std::string& trackName, bool setRecord, const std::tm& when,
                                int copy = 1);
    static bool isReplayName(const std::string& name);
    // What writes killed before their end left in the folder.
    void removeLeftovers() const;
    static bool isRecordName(const std::string& name);
    const std::string& getFolder() const { return folder; }

private:
    void prune() const;

    std::string folder;
};
