// The keyboard callbacks. Keys go to the combat menu first, then to the shop,
// then to the town menu, and reach the overland turn only with no menu open.
// Only the special keys move a selection and only Enter acts on it.
#include "editor/editor.h"
#include "rules/rules.h"
#include "shell/platform.h"
#include "shell/shell.h"

#include <cstdlib>

const char* const combatMenuLines[COMBAT_TOP_LINE + 1] = {"Defend", "Attack"};
const char* const townMenuLines[TOWN_TOP_LINE + 1] = {"Exit", "Buy", "Rest"};

enum { KEY_ENTER = 13 };

void onKey(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    switch (key) {
    case KEY_ENTER:
        if (game.inCombat)
            resolveCombatRound();
        else if (game.inShop)
            buyShopItem();
        else if (game.inTown)
            chooseTownItem();
        break;
    case 'Q':
    case 'q':
        std::exit(0);   // runs the exit clean-up registered at start-up
    case 'k':
        // Only the hit points: a monster at 0 still stands and answers.
        game.monsterHp = 0;
        break;
    case 'M':
    case 'S':
    case '[':
    case ']':
    case 's':
        if (game.editMode)
            runEditorKey(key);
        break;
    default:
        break;
    }
}

// UP raises the line number, DOWN lowers it; neither wraps around.
static void moveSelection(int* choice, int topLine, int key)
{
    if (key == KEY_UP && *choice < topLine)
        *choice += 1;
    else if (key == KEY_DOWN && *choice > 0)
        *choice -= 1;
}

void onSpecialKey(int key, int x, int y)
{
    (void)x;
    (void)y;
    // The windowing library reports Shift, Ctrl, Alt and Super pressed on
    // their own as special keys. They only ever come with another key (Shift
    // for 'Q' or 'M'), so they must not cost a turn of their own.
    if (key >= KEY_FIRST_MODIFIER && key <= KEY_LAST_MODIFIER)
        return;
    if (game.inCombat) {
        moveSelection(&game.combatChoice, COMBAT_TOP_LINE, key);
        return;
    }
    if (game.inShop) {
        moveSelection(&game.shopChoice, SHOP_TOP_LINE, key);
        return;
    }
    if (game.inTown) {
        moveSelection(&game.townChoice, TOWN_TOP_LINE, key);
        return;
    }
    // The map's y axis grows upwards, so UP steps to y + 1. Any other special
    // key (F1, Home, Page Up, ...) is a whole turn without a step.
    switch (key) {
    case KEY_LEFT:
        takeOverlandTurn(-1, 0);
        break;
    case KEY_UP:
        takeOverlandTurn(0, +1);
        break;
    case KEY_RIGHT:
        takeOverlandTurn(+1, 0);
        break;
    case KEY_DOWN:
        takeOverlandTurn(0, -1);
        break;
    default:
        takeOverlandTurn(0, 0);
        break;
    }
}
