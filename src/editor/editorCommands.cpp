// The map editor's commands. Each does nothing unless the build switched the
// editor on. The cell acted on is the pointer's map cell as the last motion
// event or overland turn left it, not the button event's own position.
#include "editor/editor.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "world/world.h"

void onMouse(int button, int state, int x, int y)
{
    (void)x;
    (void)y;
    if (!game.editMode)
        return;
    // Every button event, press or release, moves the cursor.
    game.editCursorX = game.pointerWorldX;
    game.editCursorY = game.pointerWorldY;
    if (state != MOUSE_DOWN)
        return;
    if (button == MOUSE_LEFT)
        setTile(game.editCursorX, game.editCursorY, (TileCode)game.brushTile);
    else if (button == MOUSE_MIDDLE)
        game.brushTile = getTile(game.editCursorX, game.editCursorY);
}

// A drag paints the one cell under the pointer at every motion event; cells
// skipped between two events stay as they were. Any held button paints.
void paintUnderPointer()
{
    if (!game.editMode)
        return;
    setTile(game.pointerWorldX, game.pointerWorldY, (TileCode)game.brushTile);
}

// Steps the cursor's cell through the catalogue, wrapping around, and makes
// the new code the brush whether or not the cell took it (a shore code on land
// or on water without land beside it is not written).
static void stepCursorCell(int step)
{
    int count = game.tileTypeCount;
    if (count <= 0)
        return;
    int code = (getTile(game.editCursorX, game.editCursorY) + count + step) % count;
    game.brushTile = code;
    setTile(game.editCursorX, game.editCursorY, (TileCode)code);
}

void runEditorKey(unsigned char key)
{
    if (!game.editMode)
        return;
    switch (key) {
    case 'M':   // a new empty map; player, dragons, cursor and brush stay
        releaseMap();
        newMap();
        break;
    case 'S':
        if (saveMap(mapFileName))
            platform.keepSavedFile(mapFileName);
        break;
    case '[':
        stepCursorCell(-1);
        break;
    case ']':
        stepCursorCell(+1);
        break;
    case 's':   // the shore rule on every cell of the map
        fitMapShores();
        break;
    }
}
