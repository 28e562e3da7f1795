#include "testGame.h"

// The tests build the game program: editMode starts at 0; a test that needs
// the editor sets game.editMode itself.
extern const int buildEditMode = 0;

int fakeElapsedMs = 0;
int fakeArrowKeysWithdrawn = 0;

static int fakeElapsed()
{
    return fakeElapsedMs;
}

static void fakeWithdraw()
{
    ++fakeArrowKeysWithdrawn;
}

void installFakePlatform()
{
    fakeElapsedMs = 0;
    fakeArrowKeysWithdrawn = 0;
    platform.elapsedMs = fakeElapsed;
    platform.withdrawArrowKeys = fakeWithdraw;
}

void resetGame()
{
    game = gameStartValues;
    releaseMap();
    newMap();
    installFakePlatform();
}
