#pragma once

#include <string>

// Where the pictures and the music are found. The working folder comes first, so the
// game runs from its source folder as it always did; an installed game falls back to
// its data folder and to the player's own music folder.
class GameFolders {
public:
    // Before anything loads. Moves into the installed data folder when the working
    // folder has no dat/, and picks the music folder; says on stderr what it made.
    static void locate();
    // Only the first half of locate(), for the tools: the music folder is left alone.
    static void enterDataFolder();
    // "PlayList" until locate() picked another.
    static const std::string& playList();
    // $XDG_DATA_HOME/kestrava/PlayList, or ~/.local/share/kestrava/PlayList; empty without a home.
    static std::string userPlayList();
};
