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

// The signature must stay that of decodeImage, because decodedBy takes either decoder through the
// same pointer type.
unsigned char* stbDecodeImage(const char* path, int* width, int* height);

namespace fs = std::filesystem;

// What a decoder makes of a file: nothing, or the sizes and the BGRA bytes.
struct Decoded {
    bool missing;
    int width, height;
    std::vector<unsigned char> bgra;
    // Sizes count even when both images are missing, so the two decoders must also leave the same
    // width and height behind after a failure.
    bool operator==(const Decoded& o) const
    {
        return missing == o.missing && width == o.width && height == o.height && bgra == o.bgra;
    }
};

// Runs one decoder and copies its result, then frees the decoder's buffer with std::free, so a
// decoder must return memory from malloc. The sizes start at -1, which is what a failing decoder
// leaves if it does not touch them.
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
    // The sizes are equal by now, so both vectors have the same length and one index serves both.
    // Byte 6, for example, is reported as pixel 1, channel 2, which is red in BGRA order.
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
        // decodeAlike is also content when both decoders find nothing, so a shipped image must be
        // shown separately to decode.
        EXPECT_FALSE(decodedBy(stbDecodeImage, entry.path().string()).missing) << entry.path();
    }
    // Without the count, an empty or incomplete folder would pass, as the loop would simply have
    // less to compare.
    EXPECT_EQ(images, SINGLE_IMAGE_COUNT + TILE_CATALOGUE_SIZE) << "the shipped images";
}

TEST_F(StbDecoder, EveryColourTypeDepthAndLayoutGivesFreeImagesPixels)
{
    std::string folder = testFolder("stb-shapes");
    // Each row starts with the colour type and goes on with its bit depths; depthCounts says how
    // many of them are real, the rest being zero fill. Row {2, 8, 16} has count 2, so d runs over
    // 1 and 2 and picks depths 8 and 16. The 15 pairs, each plain and interlaced, make 30 files.
    static const int depths[][6] = {{0, 1, 2, 4, 8, 16}, {2, 8, 16}, {3, 1, 2, 4, 8}, {4, 8, 16}, {6, 8, 16}};
    static const int depthCounts[] = {5, 2, 4, 2, 2};
    for (int t = 0; t < 5; ++t)
        for (int d = 1; d <= depthCounts[t]; ++d)
            for (int interlaced = 0; interlaced < 2; ++interlaced) {
                // A width of 13 makes rows end inside a byte at the low depths: at 1 bit per pixel
                // a row takes two bytes and leaves 3 bits unused.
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
    // Writes the file and hands back its path, so the list of paths below creates its files while
    // it is being built.
    auto variant = [&](const std::string& name, std::vector<uint8_t> bytes) {
        writeBytes(folder + "/" + name, bytes);
        return folder + "/" + name;
    };
    std::vector<uint8_t> cut(good.begin(), good.begin() + (long)good.size() / 2);
    // 33 bytes are the 8-byte signature and the whole header chunk: 4 for the length, 4 for the
    // type, 13 of data and 4 of checksum. The checksum therefore starts at byte 29.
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
    // Opening a FIFO for reading normally waits for a writer. No child process guards this test,
    // so a decoder that waited would hang it.
    makeFifo(folder + "/fifo.png");
    makeDanglingLink(folder + "/dangling.png");
    paths.push_back(folder + "/fifo.png");
    paths.push_back(folder + "/dangling.png");
    for (const std::string& path : paths)
        EXPECT_TRUE(decodeAlike(path));
    // The loop asks only that the decoders agree. These two checks fix the outcome itself: the
    // content decides and not the file name, and a wrong header checksum refuses the image.
    EXPECT_FALSE(decodedBy(stbDecodeImage, folder + "/png-data.dat").missing) << "PNG data under another name";
    EXPECT_TRUE(decodedBy(stbDecodeImage, folder + "/bad-header-crc.png").missing);
}

// A chunk inserted after the header: an optional one (its type starts with a
// lower-case letter) or a critical one, its checksum right or damaged.
static std::vector<uint8_t> withChunk(std::vector<uint8_t> png, const char* type, const std::string& data,
                                      bool damaged)
{
    // The length is big-endian with its upper two bytes fixed at zero, so data may be at most
    // 65535 bytes long. 17 bytes give 0, 0, 0, 17.
    std::vector<uint8_t> chunk = {0, 0, (uint8_t)(data.size() >> 8), (uint8_t)data.size()};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    // The checksum covers the type and the data but not the length, so it starts at byte 4. This
    // is the bitwise CRC-32 that PNG uses, with all bits inverted before and after.
    for (size_t k = 4; k < chunk.size(); ++k) {
        crc ^= chunk[k];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    // Flipping fixed bits guarantees a value different from the right one, whatever the data.
    if (damaged)
        crc ^= 0x00FF00FFu;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back((uint8_t)(crc >> shift));
    // Offset 33 lies just behind the header chunk, so png must begin with the signature and a
    // complete header. The new chunk then comes ahead of the image data, and a decoder has to deal
    // with it before reaching any pixels.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

// The desktop's PNG library passes over an optional chunk whose checksum is
// damaged (a comment, a time stamp) and loads the image; the browser's
// decoder must load it too, with the same pixels. A damaged critical chunk
// refuses the file in both.
TEST_F(StbDecoder, ADamagedOptionalChunkIsPassedOverAsOnTheDesktop)
{
    std::string folder = testFolder("stb-chunks");
    std::vector<uint8_t> good = makeTestPng({16, 16, 8, 6, 0});
    struct Case {
        const char* name;
        const char* type;
        bool damaged, loads;
    };
    const Case cases[] = {
        {"comment.png", "tEXt", false, true},
        {"damaged-comment.png", "tEXt", true, true},
        {"damaged-time.png", "tIME", true, true},
        {"damaged-private.png", "prVt", true, true},
        {"damaged-critical.png", "CRIt", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "/" + c.name;
        // The explicit lengths keep the zero bytes, at which a plain C string would end: 7 bytes
        // for the time, and 17 for the comment, where the zero separates the keyword from its
        // text.
        std::string data = std::string(c.type) == "tIME" ? std::string("\x07\xea\x0c\x1a\x00\x00\x00", 7)
                                                          : std::string("Comment\0made here", 17);
        writeBytes(path, withChunk(good, c.type, data, c.damaged));
        EXPECT_TRUE(decodeAlike(path));
        // Agreement alone would also hold if both decoders refused a damaged comment, so the
        // expected outcome is checked for each case.
        EXPECT_EQ(decodedBy(stbDecodeImage, path).missing, !c.loads);
    }
}

TEST_F(StbDecoder, TheFuzzSeedsDecodeAlike)
{
    // Only agreement is asked for here, so a seed may be an image or not.
    for (const auto& entry : fs::directory_iterator(VALE6_SOURCE_DIR "/tests/fuzz/corpus/imageDecodeFuzz"))
        EXPECT_TRUE(decodeAlike(entry.path().string()));
}
