/*
 * Turns a replay file into something that can be played: the replay, the path of a track whose
 * audio hash equals the recorded one, and a notice when that track has another name. The recorded
 * name is tried first, and the folder is searched by audio only when no regular file has that
 * name. Failures come back as nullopt with the reason filled in.
 */
#include "app/replay/PlayableReplay.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "music/Music.h"
#include "music/TrackHash.h"
#include "music/TrackOrder.h"
#include "music/TrackRecords.h"
#include "platform/audio/SoftSound.h"
#include "platform/system/FileSearch.h"
#include "platform/system/RegularFile.h"
#include "resource/GameFolders.h"

namespace {

// Empty when no hash could be made; the handle is released either way.
std::optional<std::uint64_t> audioOf(const std::string& path) {
    const int handle = platform::SoftSound::load(path);  // says why on stderr when it fails
    const auto audio = TrackHash::of(handle);
    platform::SoftSound::release(handle);
    return audio;
}

// The track of `folder` that decodes to `audioHash`: first the one the records last saw with
// that audio, then the others in the music select's order.
std::optional<std::string> trackWithAudio(const std::string& folder, std::uint64_t audioHash) {
    // Stays empty when the folder cannot be listed, so the search then finds nothing.
    std::vector<std::string> names;
    if (auto entries = platform::FileSearch::find(folder, Music::trackSuffixes()))
        for (const auto& entry : *entries)
            if (!entry.isDirectory) names.push_back(entry.name);
    std::sort(names.begin(), names.end(), TrackOrder::less);
    // Read as the records are, so an odd file in their place never blocks the search.
    const auto file = platform::RegularFile::read(GameFolders::userData() + "/records.txt",
                                                  TrackRecords::kMaxFileBytes);
    if (file.status == platform::RegularFile::Status::Read) {
        std::vector<TrackRecords::BadLine> unused;
        const auto records = TrackRecords::parse(file.bytes, unused);
        const auto record = records.find(audioHash);
        // Audio without a record and a recorded name no longer in the folder both give end(),
        // which leaves the sorted order as it is.
        const auto known = record == records.end()
                               ? names.end()
                               : std::find(names.begin(), names.end(), record->second.track);
        // Moves the known name to the front and keeps the rest in order: a, b, c, d with c known
        // becomes c, a, b, d. The likely match is then loaded first, which can spare hashing the
        // others.
        if (known != names.end()) std::rotate(names.begin(), known, known + 1);
    }
    for (const std::string& name : names) {
        const std::string path = (std::filesystem::path(folder) / name).string();
        // An empty hash never equals a value, so a track that cannot be read is passed over.
        if (audioOf(path) == audioHash) return path;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PlayableReplay> PlayableReplay::open(const std::string& path,
                                                   const std::string& musicFolder,
                                                   std::string& reason) {
    auto refuse = [&](std::string why) {
        reason = std::move(why);
        return std::nullopt;
    };
    std::optional<Replay> replay = Replay::load(path, reason);
    if (!replay) return std::nullopt;
    // The name is a plain file name (load checked it), so it stays inside the folder.
    const std::string track = (std::filesystem::path(musicFolder) / replay->trackName).string();
    const std::string quotedTrack = "\"" + replay->trackName + "\"";
    std::error_code error;
    // With the error argument a failed query does not throw; it counts as the track being absent.
    if (!std::filesystem::is_regular_file(track, error)) {
        const std::optional<std::string> same = trackWithAudio(musicFolder, replay->audioHash);
        if (!same)
            return refuse("its track " + quotedTrack + " is not in the music folder " +
                          musicFolder + ", nor the same audio under another name");
        const std::string name = std::filesystem::path(*same).filename().string();
        // The replay is moved out here, so the notice uses quotedTrack, copied from it earlier.
        return PlayableReplay{std::move(*replay), *same,
                              "its track " + quotedTrack + " is not in the music folder; \"" +
                                  name + "\" holds the same audio and plays instead"};
    }
    const auto audio = audioOf(track);
    if (!audio) return refuse("its track " + quotedTrack + " cannot be played");
    // A file with the right name but other audio ends in refusal; the folder is not searched in
    // this case.
    if (*audio != replay->audioHash)
        return refuse("the track " + quotedTrack + " in " + musicFolder +
                      " is not the music it was recorded with (its audio differs)");
    return PlayableReplay{std::move(*replay), track, {}};
}

std::string PlayableReplay::refusal(const std::string& file, const std::string& reason) {
    return "cannot play the replay \"" + file + "\": " + reason;
}
