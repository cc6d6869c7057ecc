#include "app/replay/PlayableReplay.h"

#include <filesystem>
#include <system_error>

#include "music/TrackHash.h"
#include "platform/audio/SoftSound.h"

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
    if (!std::filesystem::is_regular_file(track, error))
        return refuse("its track " + quotedTrack + " is not in the music folder " + musicFolder);
    const int handle = platform::SoftSound::load(track);  // says why on stderr when it fails
    const auto audio = TrackHash::of(handle);
    platform::SoftSound::release(handle);
    if (!audio) return refuse("its track " + quotedTrack + " cannot be played");
    if (*audio != replay->audioHash)
        return refuse("the track " + quotedTrack + " in " + musicFolder +
                      " is not the music it was recorded with (its audio differs)");
    return PlayableReplay{std::move(*replay), track};
}

std::string PlayableReplay::refusal(const std::string& file, const std::string& reason) {
    return "cannot play the replay \"" + file + "\": " + reason;
}
