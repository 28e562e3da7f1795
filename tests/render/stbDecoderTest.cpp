// The browser build's decoder (imageDecoderStb.cpp, built here under the
// name stbDecodeImage) against the desktop's FreeImage decoder: the same
// pixels, or the same missing image, for every shipped image, every colour
// type and bit depth of PNG, and the files that are no image.
#include "oddFiles.h"
#include "render/render.h"
#include "shell/shell.h"
#include "testGame.h"
#include "testPng.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

unsigned char* stbDecodeImage(const char* path, int* width, int* height);

namespace fs = std::filesystem;

// What a decoder makes of a file: nothing, or the sizes and the BGRA bytes.
struct Decoded {
    bool missing;
    int width, height;
    std::vector<unsigned char> bgra;
    bool operator==(const Decoded& o) const
    {
        return missing == o.missing && width == o.width && height == o.height && bgra == o.bgra;
    }
};

static Decoded decodedBy(unsigned char* (*decoder)(const char*, int*, int*), const std::string& path)
{
    Decoded d = {true, -1, -1, {}};
    unsigned char* pixels = decoder(path.c_str(), &d.width, &d.height);
    if (!pixels)
        return d;
    d.missing = false;
    d.bgra.assign(pixels, pixels + (size_t)d.width * d.height * 4);
    std::free(pixels);
    return d;
}

static ::testing::AssertionResult decodeAlike(const std::string& path)
{
    Decoded freeImage = decodedBy(decodeImage, path);
    Decoded stb = decodedBy(stbDecodeImage, path);
    if (freeImage == stb)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << path << ": ";
    if (freeImage.missing != stb.missing)
        return failure << (freeImage.missing ? "FreeImage finds no image, stb_image does"
                                             : "stb_image finds no image, FreeImage does");
    if (freeImage.width != stb.width || freeImage.height != stb.height)
        return failure << "sizes " << freeImage.width << " x " << freeImage.height << " and " << stb.width
                       << " x " << stb.height;
    for (size_t k = 0; k < freeImage.bgra.size(); ++k)
        if (freeImage.bgra[k] != stb.bgra[k])
            return failure << "byte " << k << " (pixel " << k / 4 << ", channel " << k % 4 << "): "
                           << (int)freeImage.bgra[k] << " from FreeImage, " << (int)stb.bgra[k] << " from stb_image";
    return failure;
}

class StbDecoder : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FreeImage_Initialise(FALSE); }
    static void TearDownTestSuite() { FreeImage_DeInitialise(); }
};

TEST_F(StbDecoder, EveryShippedImageGivesFreeImagesPixels)
{
    int images = 0;
    for (const auto& entry : fs::directory_iterator(VALE6_SOURCE_DIR "/textures")) {
        if (entry.path().extension() != ".png")
            continue;
        ++images;
        EXPECT_TRUE(decodeAlike(entry.path().string()));
        EXPECT_FALSE(decodedBy(stbDecodeImage, entry.path().string()).missing) << entry.path();
    }
    EXPECT_EQ(images, SINGLE_IMAGE_COUNT + TILE_CATALOGUE_SIZE) << "the shipped images";
}

TEST_F(StbDecoder, EveryColourTypeDepthAndLayoutGivesFreeImagesPixels)
{
    std::string folder = testFolder("stb-shapes");
    static const int depths[][6] = {{0, 1, 2, 4, 8, 16}, {2, 8, 16}, {3, 1, 2, 4, 8}, {4, 8, 16}, {6, 8, 16}};
    static const int depthCounts[] = {5, 2, 4, 2, 2};
    for (int t = 0; t < 5; ++t)
        for (int d = 1; d <= depthCounts[t]; ++d)
            for (int interlaced = 0; interlaced < 2; ++interlaced) {
                PngShape shape = {13, 7, depths[t][d], depths[t][0], interlaced};
                std::string path = folder + "/type" + std::to_string(shape.colourType) + "-depth" +
                                   std::to_string(shape.depth) + (interlaced ? "-interlaced" : "") + ".png";
                writeBytes(path, makeTestPng(shape));
                EXPECT_TRUE(decodeAlike(path));
            }
}

TEST_F(StbDecoder, FilesThatAreNoImageAreMissingForBoth)
{
    std::string folder = testFolder("stb-bad");
    std::vector<uint8_t> good = makeTestPng({16, 16, 8, 6, 0});
    auto variant = [&](const std::string& name, std::vector<uint8_t> bytes) {
        writeBytes(folder + "/" + name, bytes);
        return folder + "/" + name;
    };
    std::vector<uint8_t> cut(good.begin(), good.begin() + (long)good.size() / 2);
    std::vector<uint8_t> header(good.begin(), good.begin() + 33);
    std::vector<uint8_t> badCrc = good;
    badCrc[29] ^= 0xFF;   // the header chunk's checksum
    std::vector<uint8_t> trailing = good;
    trailing.insert(trailing.end(), 100, 0xAB);
    std::vector<std::string> paths = {
        variant("cut-in-data.png", cut),
        variant("header-only.png", header),
        variant("bad-header-crc.png", badCrc),
        variant("trailing-bytes.png", trailing),
        variant("empty.png", {}),
        variant("signature-only.png", std::vector<uint8_t>(good.begin(), good.begin() + 8)),
        variant("claims-huge.png", pngClaiming(100000, 100000)),
        variant("claims-too-wide.png", pngClaiming(IMAGE_MAX_SIDE + 1, 1)),
        variant("bitmap.png", {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0}),
        variant("png-data.dat", good),
        folder + "/no-such-file.png",
        folder,
    };
    makeFifo(folder + "/fifo.png");
    makeDanglingLink(folder + "/dangling.png");
    paths.push_back(folder + "/fifo.png");
    paths.push_back(folder + "/dangling.png");
    for (const std::string& path : paths)
        EXPECT_TRUE(decodeAlike(path));
    EXPECT_FALSE(decodedBy(stbDecodeImage, folder + "/png-data.dat").missing) << "PNG data under another name";
    EXPECT_TRUE(decodedBy(stbDecodeImage, folder + "/bad-header-crc.png").missing);
}

TEST_F(StbDecoder, TheFuzzSeedsDecodeAlike)
{
    for (const auto& entry : fs::directory_iterator(VALE6_SOURCE_DIR "/tests/fuzz/corpus/imageDecodeFuzz"))
        EXPECT_TRUE(decodeAlike(entry.path().string()));
}
