/*
 * Lists the tracks of a folder and keeps one of them loaded. scan and useTrack set folder,
 * nameList and num together, and loadSound builds its path from them, starts a background decode
 * and makes the playable handle. settle looks at the outcome without waiting, finishLoading waits
 * for it first, and a failed decode turns both handles to -1.
 */
#include "music/Music.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "music/TrackOrder.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"
#include "platform/system/FileSearch.h"
#include "platform/text/ScreenLog.h"
#include "resource/GameFolders.h"

namespace {
constexpr int kPlaybackBuffers = 3;
}  // namespace

const std::vector<std::string>& Music::trackSuffixes() {
    static const std::vector<std::string> suffixes = {".mp3", ".flac", ".ogg",
                                                      ".oga", ".opus", ".wav"};
    return suffixes;
}

const std::string& Music::noItem() {
    // Being one static object, it can be recognised by address, which is how the selection scene
    // detects a row without a track.
    static const std::string text = "項目無し";
    return text;
}

Music::Music() { scan(GameFolders::playList()); }

Music::~Music() = default;  // the platform's shutdown releases the handles

void Music::scan(const std::string& searchFolder) {
    folder = searchFolder;
    nameList.clear();
    // Emptied before the search, so a failed one leaves no tracks rather than the previous
    // folder's.
    num = 0;
    auto entries = platform::FileSearch::find(folder, trackSuffixes());
    if (!entries) {
        platform::ScreenLog::print("検索失敗\n");
        return;
    }
    std::vector<std::string> names;
    for (const auto& entry : *entries)
        if (!entry.isDirectory) names.push_back(entry.name);
    // Tracks are addressed by their position in this order, so a rescan can change which track an
    // index means.
    std::sort(names.begin(), names.end(), TrackOrder::less);
    nameList.assign(names.begin(), names.end());
    num = static_cast<int>(names.size());
}

void Music::useTrack(const std::string& path) {
    const std::filesystem::path file(path);
    // A bare "song.ogg" has no parent, so the folder becomes "." and loadSound opens "./song.ogg".
    folder = file.has_parent_path() ? file.parent_path().string() : ".";
    nameList.assign(1, file.filename().string());
    num = 1;
}

const std::string& Music::getName(int index) const {
    if (index < 0 || index >= num) return noItem();
    return *std::next(nameList.begin(), index);
}

void Music::loadSound(int index) {
    // A track replaced by a later load is released, so game after game keeps memory flat.
    releaseTrack();
    std::string path = folder + "/" + getName(index);
    softSoundHandle = platform::SoftSound::loadInBackground(path);
    if (softSoundHandle >= 0)
        soundHandle = platform::Sound::createFromSoftSound(softSoundHandle, kPlaybackBuffers);
}

void Music::settle() const {
    // Past this line the decoding has ended, so waitLoaded only reports its result.
    if (softSoundHandle < 0 || platform::SoftSound::isLoading(softSoundHandle)) return;
    // Done: a track that did not decode says why, once, and loses both handles.
    if (platform::SoftSound::waitLoaded(softSoundHandle) != 0) releaseTrack();
}

void Music::finishLoading() {
    platform::SoftSound::waitLoaded(softSoundHandle);
    settle();
}

bool Music::isLoading() const { return platform::SoftSound::isLoading(softSoundHandle); }

// The index is ignored: what plays is the track last given to loadSound.
void Music::play(int) {
    finishLoading();
    platform::Sound::playLooping(soundHandle);
}

void Music::stop(int) { platform::Sound::stop(soundHandle); }

void Music::releaseTrack() const {
    platform::Sound::release(soundHandle);
    platform::SoftSound::release(softSoundHandle);
    // With the handles at -1, settle returns early and does not release again.
    soundHandle = -1;
    softSoundHandle = -1;
}
