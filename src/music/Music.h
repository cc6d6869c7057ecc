#pragma once

#include <list>
#include <string>

#include "resource/Singleton.h"

// The tracks of the PlayList folder, and the one track loaded for a game.
class Music : public Singleton<Music> {
    friend class Singleton<Music>;

public:
    static const std::string& noItem();  // "項目無し", one shared object

    void load() {}
    int getNum() const { return num; }
    const std::string& getName(int index) const;

    // Starts decoding the track in the background; the first play waits for it, so
    // nothing before that depends on how fast the machine decodes.
    void loadSound(int index);
    // Waits for the track started by loadSound: then both handles are usable, or both -1
    // for a track that does not decode. Done at once when there is nothing to wait for.
    void finishLoading();
    bool isLoading() const;
    void play(int index);
    void stop(int index);
    int getSoundHandle() const { return soundHandle; }
    int getSoftSoundHandle() const { return softSoundHandle; }

    // Scans a folder into a fresh list; the constructor scans "PlayList".
    void scan(const std::string& folder);
    // A list of this one file, whatever its name, for tools that play a given track.
    void useTrack(const std::string& path);

private:
    Music();
    ~Music() override;
    void releaseTrack();

    int soundHandle = -1;
    int softSoundHandle = -1;
    int num = 0;
    std::list<std::string> nameList;
    std::string folder;
};
