// Pointer tracking: where the mouse is, in window pixels, as a view cell and
// as a map cell. It runs whether or not the editor is on. The configured
// window and cell sizes are used, never the window's actual size.
#include "editor/editor.h"
#include "shell/shell.h"

void onPassiveMotion(int x, int y)
{
    trackPointer(x, y);
}

void onMotion(int x, int y)
{
    trackPointer(x, y);
    if (game.editMode)
        paintUnderPointer();
}

// x, y come from the window system: pixels from the upper-left corner, y
// downwards, negative or beyond the window during a drag that leaves it.
// Divisions truncate toward zero, so x = -20 still gives view column 0.
void trackPointer(int x, int y)
{
    game.pointerX = (float)x;
    game.pointerY = (float)(game.windowHeight - y);
    game.pointerCellX = x / game.tileWidth;
    game.pointerCellY = (game.windowHeight - y) / game.tileHeight;
    updatePointerWorld();
}

// The map cell drawn under the pointer's view cell.
void updatePointerWorld()
{
    game.pointerWorldX = viewLeft(game.playerX) + game.pointerCellX;
    game.pointerWorldY = viewBottom(game.playerY) + game.pointerCellY;
}
