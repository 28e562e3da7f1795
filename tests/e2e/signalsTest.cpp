// SIGTERM, SIGINT and SIGHUP end the real programs in order, as closing the
// window does: both exit lines, status 0, and in the editor no temporary
// file of a save left behind, the map either the old one or the new one.
#include "gameProcess.h"
#include "gameRuns.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(Signals, EndTheGameInOrder)
{
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int sig : signals) {
        for (bool editor : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(sig)) + (editor ? " to the editor" : " to the game"));
            std::string folder = makeWorkFolder("signal");
            copyShippedTextures(folder);
            std::vector<uint8_t> old(MAP_BYTES);
            std::mt19937 rng((unsigned)sig);
            for (uint8_t& b : old)
                b = (uint8_t)(11 + rng() % 6);
            writeBytes(folder + "/mymap.map", old);

            GameProcess process;
            ASSERT_TRUE(startGame(process, editor ? editorPath() : gamePath(), folder, 30000));
            if (editor) {
                // A new empty map, saved, and the signal sent at once: the
                // save may be under way when it comes.
                typeChar(process, 'M');
                typeChar(process, 'S');
            }
            ASSERT_EQ(kill(process.pid, sig), 0);
            EXPECT_EQ(waitForExit(process, 20000), 0);
            EXPECT_EQ(process.output, "Cleaning Up ...\nDone\n");
            stopGame(process);

            EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"mymap.map", "textures"}));
            std::vector<uint8_t> now = readBytes(folder + "/mymap.map");
            EXPECT_TRUE(now == old || now == std::vector<uint8_t>(MAP_BYTES, 0))
                << "the map is neither the old one nor the saved one";
        }
    }
}

}  // namespace
