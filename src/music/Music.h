#pragma once

#include <array>
#include <string>
#include <vector>

#include "resource/Singleton.h"

// The tracks of the PlayList folder, and the one track loaded for a game.
class Music : public Singleton<Music> {
    friend class Singleton<Music>;

public:
    static const std::string& noItem();  // "項目無し", one shared object
    // The names the list takes, in any case: ".mp3", ".flac", ... A file is played by
    // what it holds, whatever its name.
    static const std::vector<std::string>& trackSuffixes();

    void load() {}
    int getNum() const { return num; }
    const std::string& getName(int index) const;
    // The first track after `index` whose name starts with the letter or digit `typed`, in
    // any case, going round past the end; -1 when no name starts with it.
    int nextStartingWith(char typed, int index) const;

    // Starts decoding the track in the background and hands out both handles at once (the
    // playable one at position 0); the first play waits for the decoding, so nothing
    // before that depends on how fast the machine decodes. A file that is plainly no
    // track leaves both -1 at once; one that fails to decode, as soon as it has failed.
    void loadSound(int index);
    // Waits for the track started by loadSound: then both handles are usable, or both -1
    // for a track that does not decode. Done at once when there is nothing to wait for.
    void finishLoading();
    bool isLoading() const;
    void play(int index);
    void stop(int index);
    int getSoundHandle() const {
        settle();
        return soundHandle;
    }
    int getSoftSoundHandle() const {
        settle();
        return softSoundHandle;
    }

    // Scans a folder into a fresh list; the constructor scans "PlayList".
    void scan(const std::string& folder);
    // A list of this one file, whatever its name, for tools that play a given track.
    void useTrack(const std::string& path);

private:
    Music();
    ~Music() override;
    // Both handles -1 once the decoding has failed; never waits.
    void settle() const;
    void releaseTrack() const;
    void indexInitials();

    // Settled as the decoding ends, whoever looks first.
    mutable int soundHandle = -1;
    mutable int softSoundHandle = -1;
    int num = 0;
    std::vector<std::string> nameList;
    // Per letter a..z, then digit 0..9: the tracks whose name starts with it, in list order.
    std::array<std::vector<int>, 36> byInitial;
    std::string folder;
};
