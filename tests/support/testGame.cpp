/*
 * Gives tests a known start by resetting the global game and map and pointing two platform hooks
 * at plain counters.
 */
#include "testGame.h"
#include "rules/rules.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

// The tests build the game program: editMode starts at 0; a test that needs
// the editor sets game.editMode itself.
extern const int buildEditMode = 0;

int fakeElapsedMs = 0;
int fakeArrowKeysWithdrawn = 0;

// Time stands still unless a test changes fakeElapsedMs, so timed behaviour can be stepped
// exactly.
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
    forgetJourney();
    releaseMap();
    newMap();
    installFakePlatform();
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    // Closing flushes the buffer, so a late write error still reaches the check. A failed
    // ASSERT_TRUE leaves only this function; the calling test runs on.
    out.close();
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}
