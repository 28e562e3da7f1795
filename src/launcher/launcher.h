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
// null). An XDG_DATA_HOME that is unset, empty or relative is ignored, as the
// XDG base directory rules say. Returns "" and sets error to one line when
// neither names a folder.
std::string playerFolder(const char* xdgDataHome, const char* home, std::string& error);

// Makes folder and its missing parents (mode 0700) and checks that it can be
// written. Then links folder/textures to dataFolder/textures and copies
// dataFolder/mymap.map to folder/mymap.map, each only when the name is free;
// a link left pointing nowhere (the data moved or was removed) is pointed at
// dataFolder again. The player's map is never replaced. Returns 1 when the
// folder is ready, else 0 with error set to one line.
int preparePlayerFolder(const std::string& folder, const std::string& dataFolder, std::string& error);

// The folder that holds the running program, from /proc/self/exe; "" when
// the system does not say.
std::string programFolder();
