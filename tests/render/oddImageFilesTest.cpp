// The texture loader meets files that are no images at all: a FIFO, a socket,
// a device, a dangling link or a loop of links in an image's place is a
// missing image, reported with its line, and never blocks start-up. A link
// to a good image is that image.
#include "glTestWindow.h"
#include "oddFiles.h"
#include "render/render.h"
#include "testGame.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

class OddImageFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FreeImage_Initialise(FALSE); }
};

TEST_F(OddImageFiles, AreMissingImagesAndNeverBlock)
{
    std::string folder = testFolder("oddimage");
    int made = 0;
    for (const OddFile& odd : oddFiles) {
        SCOPED_TRACE(odd.kind);
        std::string path = folder + "/" + std::to_string(made++) + ".png";
        odd.make(path);
        std::string console = folder + "/console";
        // In a child process, so that a load that blocks fails the case
        // instead of hanging the test. No texture is made for a missing
        // image, so no graphics context is needed.
        int result = runInChild([&] {
            if (!std::freopen(console.c_str(), "w", stdout))
                return 9;
            int w = -1, h = -1;
            unsigned char* pixels = decodeImage(path.c_str(), &w, &h);
            if (pixels) {
                std::free(pixels);
                return 1;
            }
            unsigned int texture = loadTexture(path.c_str());
            std::fflush(stdout);
            return w == -1 && h == -1 && texture == 0 ? 0 : 1;
        });
        EXPECT_EQ(result, 0) << "-1: the load hung or crashed; 1: it gave pixels";
        std::vector<uint8_t> printed = readBytes(console);
        EXPECT_EQ(std::string(printed.begin(), printed.end()), "Texture " + path + " is missing.\n");
        unlink(console.c_str());
    }
}

TEST_F(OddImageFiles, ALinkToAnImageGivesThatImage)
{
    std::string folder = testFolder("linkimage");
    std::vector<uint32_t> image = solidImage(3, 2, 0xFF2040C0);
    ASSERT_TRUE(writeTestPng(folder + "/real.png", 3, 2, image));
    ASSERT_EQ(symlink("real.png", (folder + "/char1.png").c_str()), 0);
    int w = 0, h = 0;
    unsigned char* pixels = decodeImage((folder + "/char1.png").c_str(), &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // Blue, green, red, alpha.
    EXPECT_EQ(pixels[0], 0xC0);
    EXPECT_EQ(pixels[1], 0x40);
    EXPECT_EQ(pixels[2], 0x20);
    EXPECT_EQ(pixels[3], 0xFF);
    std::free(pixels);
}
