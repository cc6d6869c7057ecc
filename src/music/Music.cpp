/*
 * Keeps a sorted list of track names with an index by first character, and holds the handles of
 * the single loaded track. scan() and useTrack() replace the list and rebuild the index;
 * loadSound() starts a background decode and play() waits for it. A failed decode is noticed by
 * whichever call settles the handles first, which is why they are mutable and released from const
 * methods.
 */
#include "music/Music.h"

#include <algorithm>
#include <filesystem>

#include "music/TrackOrder.h"
#include "platform/audio/SoftSound.h"
#include "platform/audio/Sound.h"
#include "platform/system/FileSearch.h"
#include "platform/text/ScreenLog.h"
#include "resource/GameFolders.h"

namespace {
constexpr int kPlaybackBuffers = 3;

// Where a letter (either case) or digit sits among Music::byInitial; -1 for anything else.
int initialSlot(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    // Digits follow the 26 letters: '3' gives 29, while 'b' and 'B' both give 1.
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    return -1;
}
}  // namespace

const std::vector<std::string>& Music::trackSuffixes() {
    static const std::vector<std::string> suffixes = {".mp3", ".flac", ".ogg",
                                                      ".oga", ".opus", ".wav"};
    return suffixes;
}

const std::string& Music::noItem() {
    static const std::string text = "項目無し";
    return text;
}

Music::Music() { scan(GameFolders::playList()); }

Music::~Music() = default;  // the platform's shutdown releases the handles

void Music::scan(const std::string& searchFolder) {
    folder = searchFolder;
    nameList.clear();
    num = 0;
    // Run with `num` at 0, this just empties the index, so a failed search leaves no entries
    // pointing into the old list.
    indexInitials();
    auto entries = platform::FileSearch::find(folder, trackSuffixes());
    if (!entries) {
        platform::ScreenLog::print("検索失敗\n");
        return;
    }
    std::vector<std::string> names;
    for (const auto& entry : *entries)
        if (!entry.isDirectory) names.push_back(entry.name);
    // Sorted before indexing, because the index stores positions in this list.
    std::sort(names.begin(), names.end(), TrackOrder::less);
    nameList = std::move(names);
    num = static_cast<int>(nameList.size());
    indexInitials();
}

void Music::useTrack(const std::string& path) {
    const std::filesystem::path file(path);
    // A bare "a.ogg" has no parent, so the folder becomes "." and loadSound() builds "./a.ogg".
    folder = file.has_parent_path() ? file.parent_path().string() : ".";
    nameList.assign(1, file.filename().string());
    num = 1;
    indexInitials();
}

void Music::indexInitials() {
    for (auto& tracks : byInitial) tracks.clear();
    // Going upwards keeps each slot's positions ascending, which the binary search in
    // nextStartingWith() relies on.
    for (int i = 0; i < num; ++i) {
        const std::string& name = nameList[static_cast<std::size_t>(i)];
        const int slot = name.empty() ? -1 : initialSlot(name[0]);
        if (slot >= 0) byInitial[static_cast<std::size_t>(slot)].push_back(i);
    }
}

const std::string& Music::getName(int index) const {
    if (index < 0 || index >= num) return noItem();
    return nameList[static_cast<std::size_t>(index)];
}

int Music::nextStartingWith(char typed, int index) const {
    const int slot = initialSlot(typed);
    if (slot < 0) return -1;
    const std::vector<int>& tracks = byInitial[static_cast<std::size_t>(slot)];
    if (tracks.empty()) return -1;
    // With tracks 2, 5 and 9 in the slot, index 5 gives 9 and index 9 goes round to 2. `index`
    // need not be in the slot: 3 gives 5. A lone track is its own successor.
    const auto next = std::upper_bound(tracks.begin(), tracks.end(), index);
    return next == tracks.end() ? tracks.front() : *next;
}

void Music::loadSound(int index) {
    // A track replaced by a later load is released, so game after game keeps memory flat.
    releaseTrack();
    std::string path = folder + "/" + getName(index);
    softSoundHandle = platform::SoftSound::loadInBackground(path);
    // When no load was started, `soundHandle` keeps the -1 that releaseTrack() gave it.
    if (softSoundHandle >= 0)
        soundHandle = platform::Sound::createFromSoftSound(softSoundHandle, kPlaybackBuffers);
}

void Music::settle() const {
    // Leaving while the decode still runs is what keeps the handle getters from blocking;
    // waitLoaded below then only fetches the result.
    if (softSoundHandle < 0 || platform::SoftSound::isLoading(softSoundHandle)) return;
    // Done: a track that did not decode says why, once, and loses both handles.
    if (platform::SoftSound::waitLoaded(softSoundHandle) != 0) releaseTrack();
}

void Music::finishLoading() {
    platform::SoftSound::waitLoaded(softSoundHandle);
    settle();
}

bool Music::isLoading() const { return platform::SoftSound::isLoading(softSoundHandle); }

// The index is ignored: what plays is the track last given to loadSound(). This blocks until its
// decoding ends.
void Music::play(int) {
    finishLoading();
    platform::Sound::playLooping(soundHandle);
}

void Music::stop(int) { platform::Sound::stop(soundHandle); }

// Setting both to -1 marks that no track is loaded, so settle() returns at once afterwards.
void Music::releaseTrack() const {
    platform::Sound::release(soundHandle);
    platform::SoftSound::release(softSoundHandle);
    soundHandle = -1;
    softSoundHandle = -1;
}
