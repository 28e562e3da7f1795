// The real programs against files that are no regular files: a FIFO, a
// socket, a link to a device, a dangling link and a loop of links, as the map
// and in the place of images. Start-up never blocks on them: the map counts
// as one that cannot be opened (all cells unknown), an image as a missing
// one. The editor's 'S' never replaces them: it says so, except through a
// dangling link, whose target it creates.
#include "gameProcess.h"
#include "gameRuns.h"
#include "oddFiles.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What 'S' does with each kind of odd file as "mymap.map": the reason of the
// not-saved line, or none for a save that goes through.
const char* saveReason(const std::string& kind)
{
    if (kind == "a dangling link")
        return nullptr;
    if (kind == "a loop of links")
        return "Too many levels of symbolic links";
    return "Not a regular file";
}

TEST(OddFiles, AnOddMapFileIsAnEmptyMapAndIsNeverReplaced)
{
    // The first frame of a world of unknown cells, to compare with.
    std::string plain = makeWorkFolder("nomap");
    copyShippedTextures(plain);
    GameRun unknown = runAndQuit(editorPath(), plain);
    expectOrderlyRun(unknown);

    for (const OddFile& odd : oddFiles) {
        SCOPED_TRACE(odd.kind);
        std::string folder = makeWorkFolder("oddmap");
        copyShippedTextures(folder);
        std::string path = folder + "/mymap.map";
        odd.make(path);
        struct stat before, after;
        ASSERT_EQ(lstat(path.c_str(), &before), 0);

        GameRun run;
        if (const char* reason = saveReason(odd.kind)) {
            run = expectSaveRefused(folder, {}, reason);
        } else {
            run = runAndQuit(editorPath(), folder, [&](GameProcess& process) {
                typeChar(process, 'S');
                EXPECT_TRUE(waitUntil(process, [&] {
                    return readBytes(folder + "/no-such-file").size() == (size_t)MAP_BYTES;
                }));
            });
            expectOrderlyRun(run);
            EXPECT_TRUE(readBytes(folder + "/no-such-file") == std::vector<uint8_t>(MAP_BYTES, 0));
            EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"mymap.map", "no-such-file", "textures"}));
        }
        EXPECT_EQ(run.worldCell, unknown.worldCell) << "the map was read from " << odd.kind;
        // The very same file is still in the map's place.
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

TEST(OddFiles, AnOddFileInAnImagesPlaceIsAMissingImage)
{
    // The first image loaded, the player, and the last image loaded.
    const char* const spoiled[] = {"text_balloon.png", "char1.png", "slimeb.png"};
    for (const OddFile& odd : oddFiles) {
        SCOPED_TRACE(odd.kind);
        std::string folder = makeWorkFolder("oddimage");
        copyShippedTextures(folder);
        for (const char* image : spoiled) {
            std::string path = folder + "/textures/" + image;
            ASSERT_EQ(unlink(path.c_str()), 0);
            odd.make(path);
        }
        GameRun run = runAndQuit(gamePath(), folder);
        expectOrderlyRun(run);
        std::string lines;
        for (const char* image : spoiled)
            lines += std::string("Texture textures/") + image + " is missing.\n";
        EXPECT_EQ(run.output, lines + "Cleaning Up ...\nDone\n");
    }
}

}  // namespace
