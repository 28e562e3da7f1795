// The benchmark programs run the game's code without its entry point: the
// editor is off, as in the game.
#include "shell/shell.h"

extern const int buildEditMode = 0;
