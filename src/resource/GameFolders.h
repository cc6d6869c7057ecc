#pragma once

#include <string>

// Where the pictures and the music are found. The working folder comes first, so the
// game runs from its source folder as it always did; an installed game falls back to
// its data folder and to the player's own music folder.
class GameFolders {
public:
    // Before anything loads. Moves into the installed data folder when the working
    // folder has no dat/, and picks the music folder; says on stderr what it made.
    // Without `makeMusicFolder` a missing music folder is named but not made.
    static void locate(bool makeMusicFolder = true);
    // Only the first half of locate(), for the tools: the music folder is left alone.
    static void enterDataFolder();
    // "PlayList" until locate() picked another.
    static const std::string& playList();
    // The player's own folder: $XDG_DATA_HOME/kestrava, or ~/.local/share/kestrava; empty
    // without a home. Its music, replays and records live there.
    static std::string userData();
    // userData()/PlayList; empty without a home.
    static std::string userPlayList();
    // userData()/replays; empty without a home.
    static std::string replays();
};
