// The start values of the game record. A run holds exactly one game, from
// day 1 at hour 7 until the program ends; nothing is saved or reset.
#include "shell/shell.h"
#include "rules/rules.h"
#include "world/world.h"

#include <cstring>

static GameState makeStartValues()
{
    GameState s;
    std::memset(&s, 0, sizeof s);

    s.windowWidth = WINDOW_WIDTH;
    s.windowHeight = WINDOW_HEIGHT;
    s.tileWidth = CELL_PIXELS;
    s.tileHeight = CELL_PIXELS;
    s.lineHeight = 20;

    s.day = 1;
    s.hour = 7;
    s.minute = 0;
    s.secondAccumulator = 0.0f;
    s.lastTickMs = 0;
    s.previousTickMs = 0;

    s.playerX = fixedPlaces[PLACE_START].x;
    s.playerY = fixedPlaces[PLACE_START].y;
    s.playerMaxHp = 10;
    s.playerHp = 10;
    s.gold = 10;
    s.attack = 1;
    s.defense = 1;

    s.blueDragonX = fixedPlaces[dragons[DRAGON_BLUE].place].x;
    s.blueDragonY = fixedPlaces[dragons[DRAGON_BLUE].place].y;
    s.greenDragonX = fixedPlaces[dragons[DRAGON_GREEN].place].x;
    s.greenDragonY = fixedPlaces[dragons[DRAGON_GREEN].place].y;
    s.dragonsLeft = DRAGON_COUNT;
    s.dragonSlain[DRAGON_BLUE] = 0;
    s.dragonSlain[DRAGON_GREEN] = 0;

    s.inTown = 0;
    s.townChoice = 2;
    s.inShop = 0;
    s.shopChoice = SHOP_TOP_LINE;
    s.inCombat = 0;
    s.combatChoice = 1;
    s.gameOver = 0;

    s.monsterKind = 19;
    s.monsterAttack = 1;
    s.monsterDefense = 1;
    s.monsterHp = 0;
    s.defending = 0;

    s.editMode = buildEditMode;
    s.terrainBlocks = 1;

    s.editCursorX = -1;
    s.editCursorY = -1;
    s.brushTile = 0;
    // The pointer starts at the window centre, until the mouse first moves.
    s.pointerX = (float)(s.windowWidth * 0.5);
    s.pointerY = (float)(s.windowHeight * 0.5);
    s.pointerCellX = 0;
    s.pointerCellY = 0;
    s.pointerWorldX = 0;
    s.pointerWorldY = 0;

    std::strcpy(s.messageLines[0], "Welcome to Ember Vale !!");
    std::strcpy(s.messageLines[1], "Save the realm from Dragonkind");
    std::strcpy(s.messageLines[2], "'Q' to Quit");

    // Textures: all 0 (none) until start-up loads them.

    // The window is the game's own until an option asks for a fitted picture.
    s.fittedPicture = 0;
    s.shownWidth = s.windowWidth;
    s.shownHeight = s.windowHeight;

    s.padKey = 0;
    s.padRepeatMs = 0;
    s.padButtons = 0;
    s.padQuitSinceMs = -1;
    return s;
}

// buildEditMode (in the entry point's file) and the table of fixed places
// are constant-initialised, so both are set before this dynamic
// initialisation runs.
const GameState gameStartValues = makeStartValues();
GameState game = gameStartValues;
