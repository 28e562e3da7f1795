// vale6-screenshot FOLDER: runs the game on the shipped textures and map and
// saves what its window shows, on a display that the caller provides (a
// private Xvfb in scripts/screenshots.sh):
//   FOLDER/game.png   the first frames, the player at the start by Brighton
//   FOLDER/town.png   one step to the left: Brighton's town menu
//   FOLDER/shop.png   then Down and Enter: Buy, the shop open over the town
#include "gameProcess.h"
#include "toolImage.h"

#include <X11/keysym.h>
#include <cstdio>
#include <filesystem>
#include <string>

// The harness's programs run their own entry point; this one is the tool's.
extern const int buildEditMode = 0;

static bool saveCapture(GameProcess& game, const std::string& path)
{
    std::vector<uint32_t> capture = captureWindow(game);
    Picture p = makePicture(640, 480, Rgba{0, 0, 0, 255});
    for (size_t k = 0; k < capture.size(); ++k)
        p.pixels[k] = Rgba{(uint8_t)(capture[k] >> 16), (uint8_t)(capture[k] >> 8), (uint8_t)capture[k], 255};
    if (!writePicture(p, path).empty()) {
        std::fprintf(stderr, "vale6-screenshot: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("Wrote %s\n", path.c_str());
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vale6-screenshot FOLDER\n");
        return 2;
    }
    std::string out = argv[1];
    std::string folder = makeWorkFolder("screenshot");
    copyShippedTextures(folder);
    std::filesystem::copy_file(sourceDir() + "/mymap.map", folder + "/mymap.map");

    GameProcess game;
    if (!startGame(game, gamePath(), folder)) {
        std::fprintf(stderr, "vale6-screenshot: the game's window did not come up; kept %s\n", folder.c_str());
        stopGame(game);
        return 1;
    }
    bool ok = saveCapture(game, out + "/game.png");
    pressKeysym(game, XK_Left);   // returns once the town menu is drawn
    ok = saveCapture(game, out + "/town.png") && ok;
    pressKeysym(game, XK_Down);
    typeChar(game, '\r');
    ok = saveCapture(game, out + "/shop.png") && ok;
    typeChar(game, 'q');
    waitForExit(game);
    stopGame(game);
    // No test runner here to clear the folder away; kept when a shot failed.
    if (ok)
        std::filesystem::remove_all(folder);
    else
        std::fprintf(stderr, "vale6-screenshot: kept %s\n", folder.c_str());
    return ok ? 0 : 1;
}
