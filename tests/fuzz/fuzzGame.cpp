// The fuzz targets run the game's code without its entry point, with the
// editor off as in the game.
#include "shell/shell.h"

extern const int buildEditMode = 0;
