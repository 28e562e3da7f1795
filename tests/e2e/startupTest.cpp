// Start-up and shut-down of the real game: the console lines for missing
// images in load order, the window opening all the same, and the two closing
// lines with status 0 whether the window is closed or the quit key pressed.
#include "gameProcess.h"
#include "shell/shell.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>


static std::string allMissing()
{
    // The single images first, then the cell images in code order.
    std::string lines;
    for (const char* path : singleImagePaths)
        lines += std::string("Texture ") + path + " is missing.\n";
    for (const TileFacts& tile : tileCatalogue)
        lines += std::string("Texture ") + tile.image + " is missing.\n";
    return lines;
}

TEST(Startup, WithoutTexturesEveryImageIsReportedAndTheWindowStillOpens)
{
    std::string folder = makeWorkFolder("no-textures");
    GameProcess game;
    ASSERT_TRUE(startGame(game, gamePath(), folder));
    // The lines are on the console while the game runs, not only at exit.
    EXPECT_EQ(game.output, allMissing());
    // No map file either: the world is all unknown cells, drawn black, under
    // the white message panel.
    std::vector<uint32_t> capture = captureWindow(game);
    EXPECT_EQ(pixelAt(capture, 100, 300), 0x000000u);
    EXPECT_EQ(pixelAt(capture, 320, 50), 0xFFFFFFu);

    closeWindow(game);
    EXPECT_EQ(waitForExit(game), 0);
    EXPECT_EQ(game.output, allMissing() + "Cleaning Up ...\nDone\n");
    stopGame(game);
}

TEST(Startup, TheShippedTexturesAllLoad)
{
    std::string folder = makeWorkFolder("shipped");
    copyShippedTextures(folder);
    GameProcess game;
    ASSERT_TRUE(startGame(game, gamePath(), folder));
    EXPECT_EQ(game.output, "");
    closeWindow(game);
    EXPECT_EQ(waitForExit(game), 0);
    EXPECT_EQ(game.output, "Cleaning Up ...\nDone\n");
    stopGame(game);
}

TEST(Startup, BothQuitKeysEndTheGameThroughTheCleanUp)
{
    for (char key : {'q', 'Q'}) {
        std::string folder = makeWorkFolder("quit");
        copyShippedTextures(folder);
        GameProcess game;
        ASSERT_TRUE(startGame(game, gamePath(), folder)) << key;
        typeChar(game, key);
        EXPECT_EQ(waitForExit(game), 0) << key;
        EXPECT_EQ(game.output, "Cleaning Up ...\nDone\n") << key;
        stopGame(game);
    }
}

// Over the window the system's pointer is hidden (the editor draws its own
// arrow); off the window the server's own pointer shows, which proves that
// the check sees a pointer where there is one.
TEST(Startup, ThePointerIsHiddenOverTheWindow)
{
    for (const char* program : {gamePath(), editorPath()}) {
        std::string folder = makeWorkFolder("pointer");
        GameProcess game;
        ASSERT_TRUE(startGame(game, program, folder)) << program;
        movePointer(game, 800, 600);   // beside the 640 x 480 window
        EXPECT_GT(visiblePointerPixels(game), 0) << program;
        for (auto [x, y] : {std::pair<int, int>{320, 240}, {0, 0}, {639, 479}}) {
            movePointer(game, x, y);
            EXPECT_EQ(visiblePointerPixels(game), 0) << program << " at " << x << ", " << y;
        }
        typeChar(game, 'q');
        EXPECT_EQ(waitForExit(game), 0) << program;
        stopGame(game);
    }
}
