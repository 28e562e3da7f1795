//------------------------------------------------------------------------------
// The installed commands vale6 and vale6-editor. The game reads textures/ and
// mymap.map from its working folder and the editor saves the map there, so
// an installed game is started in the player's own folder,
// $XDG_DATA_HOME/vale6 (~/.local/share/vale6 by default), which the first
// start fills from the installed data: a copy of the shipped world, which is
// the player's to change, and a link to the installed images, which follows
// them when a later version of the package changes them.
//------------------------------------------------------------------------------
#pragma once

#include <string>

// The player's folder for the values of XDG_DATA_HOME and HOME (either may be
// null) and the home folder the password database gives the user (null when
// it gives none). An XDG_DATA_HOME that is unset, empty or relative is
// ignored, as the XDG base directory rules say; an unset or empty HOME gives
// way to the password database's home. Returns "" and sets error to one line
// when none of them names a folder.
std::string playerFolder(const char* xdgDataHome, const char* home, const char* passwdHome, std::string& error);

// What preparePlayerFolder found.
enum {
    FOLDER_REFUSED = -1,   // the folder may not be trusted with the world
    FOLDER_UNUSABLE = 0,   // it cannot be made, written or filled
    FOLDER_READY = 1,
};

// Makes folder and its missing parents (mode 0700) and checks that it may
// be trusted with the player's world, as ssh checks its own folder: the
// folder must be the user's own and no one else may write in it or in any
// folder on the way to it (a folder with the sticky bit, such as /tmp,
// keeps others from moving what is in it and is fine; so is root as the
// owner of a folder on the way; a group that holds only the user, the
// user's private group, is not someone else). The checks are made on the
// folders as they are opened, one after the other from /, never on a name
// that could be swapped meanwhile. A symbolic link on the way is followed
// only when it belongs to the user or root. The folder of the installed
// data is never the player's.
// Then, inside the folder that was opened, checks that it can be written,
// removes what an interrupted first start left, links textures to
// dataFolder/textures and copies dataFolder/mymap.map to mymap.map, each
// only when the name is free; a link left pointing nowhere (the data moved
// or was removed) is pointed at dataFolder again. The player's map is never
// replaced. Returns FOLDER_READY, or FOLDER_REFUSED or FOLDER_UNUSABLE with
// error set to one line. With openFolder, a ready folder is left open there
// and is the working folder; otherwise the working folder is as it was.
int preparePlayerFolder(const std::string& folder, const std::string& dataFolder, std::string& error,
                        int* openFolder = nullptr);
