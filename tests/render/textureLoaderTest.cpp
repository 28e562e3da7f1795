// The texture loader: every kind of PNG the reader hands back ends up as top-
// down BGRA with 8 bits per channel; anything that cannot be is a missing
// image (console line, texture 0) and never a crash.
#include "glTestWindow.h"
#include "render/render.h"
#include "testGame.h"
#include "testPng.h"

#include <FreeImage.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Makes small images on disk, decodes them and compares pixels and sizes with values worked out by
// hand. The first half needs no window: decoded() turns the buffer from decodeImage into a vector,
// which is empty when decoding failed. The second half passes files through loadTexture and
// registerTileTexture and reads the results back from the graphics library and the game state. All
// paths come from file(), which puts them in one shared folder, so two tests using the same file
// name would overwrite each other's image.
static std::string folder;

static std::string file(const char* name)
{
    // The folder is asked for on the first call and then remembered, so a path written by one call
    // is found again by the next.
    if (folder.empty())
        folder = sharedTestFolder("loader");   // for all the tests of this file
    return folder + "/" + name;
}

// Decodes path and returns its pixels as 0xAARRGGBB, top row first.
static std::vector<uint32_t> decoded(const std::string& path, int* w, int* h)
{
    // The buffer belongs to the caller and is released with std::free. On failure it is null and
    // the sizes are not written, so they may only be used after the null check.
    unsigned char* bgra = decodeImage(path.c_str(), w, h);
    std::vector<uint32_t> argb;
    if (!bgra)
        return argb;
    // Each pixel is four bytes: blue, green, red, alpha. Opaque red is stored as 00 00 FF FF and
    // becomes 0xFFFF0000. The casts come before the shifts because a byte is promoted to a signed
    // int, where an alpha of 0x80 or more would reach the sign bit.
    for (int k = 0; k < *w * *h; ++k)
        argb.push_back((uint32_t)bgra[k * 4 + 3] << 24 | (uint32_t)bgra[k * 4 + 2] << 16 |
                       (uint32_t)bgra[k * 4 + 1] << 8 | bgra[k * 4]);
    std::free(bgra);
    return argb;
}

// Takes ownership of the bitmap: it is unloaded after saving, so a caller must be finished with
// its scan lines and palette by then. A failed assertion leaves only this helper; the calling test
// carries on.
static void saveOrFail(FIBITMAP* dib, FREE_IMAGE_FORMAT format, const std::string& path)
{
    ASSERT_NE(dib, nullptr);
    ASSERT_TRUE(FreeImage_Save(format, dib, path.c_str(), 0)) << path;
    FreeImage_Unload(dib);
}

class TextureLoader : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because the tests themselves allocate and save
    // bitmaps through FreeImage.
    static void SetUpTestSuite() { FreeImage_Initialise(FALSE); }
};

// Four different pixels tell the possible mix-ups apart: flipped rows would begin blue, white,
// while swapped red and blue channels would begin blue, green.
TEST_F(TextureLoader, ColourImagesKeepTheirPixelsTopRowFirst)
{
    // 2 x 2: the top row red then green, the bottom row blue then half-clear white.
    std::vector<uint32_t> image = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    ASSERT_TRUE(writeTestPng(file("rgba.png"), 2, 2, image, 32));
    ASSERT_TRUE(writeTestPng(file("rgb.png"), 2, 2, image, 24));
    int w = 0, h = 0;
    EXPECT_EQ(decoded(file("rgba.png"), &w, &h), image);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // Without an alpha channel every pixel comes out opaque.
    std::vector<uint32_t> opaque = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    EXPECT_EQ(decoded(file("rgb.png"), &w, &h), opaque);
}

TEST_F(TextureLoader, PaletteAndGreyImagesAreConvertedToOpaqueColour)
{
    FIBITMAP* palette = FreeImage_Allocate(3, 1, 8);
    RGBQUAD* colours = FreeImage_GetPalette(palette);
    // The fourth field is 0 in every entry and must not be taken for alpha. This entry comes out
    // as 0xFF302010.
    colours[0] = {0x10, 0x20, 0x30, 0};   // blue, green, red
    colours[1] = {0xFF, 0x00, 0x80, 0};
    colours[2] = {0x00, 0xFF, 0x00, 0};
    BYTE* line = FreeImage_GetScanLine(palette, 0);
    // The indices are out of palette order, so the result must begin with entry 2, green, and
    // cannot match by copying the palette straight through.
    line[0] = 2, line[1] = 0, line[2] = 1;
    saveOrFail(palette, FIF_PNG, file("palette.png"));

    FIBITMAP* grey = FreeImage_Allocate(2, 1, 8);
    RGBQUAD* ramp = FreeImage_GetPalette(grey);
    // With this ramp an index equals its grey level, so index 0xC8 must come out as 0xFFC8C8C8.
    for (int k = 0; k < 256; ++k)
        ramp[k] = {(BYTE)k, (BYTE)k, (BYTE)k, 0};
    line = FreeImage_GetScanLine(grey, 0);
    line[0] = 0x00, line[1] = 0xC8;
    saveOrFail(grey, FIF_PNG, file("grey.png"));

    int w = 0, h = 0;
    EXPECT_EQ(decoded(file("palette.png"), &w, &h),
              (std::vector<uint32_t>{0xFF00FF00, 0xFF302010, 0xFF8000FF}));
    EXPECT_EQ(decoded(file("grey.png"), &w, &h), (std::vector<uint32_t>{0xFF000000, 0xFFC8C8C8}));
}

// PNGs of 16 bits per channel are shown with the upper byte of every channel.
TEST_F(TextureLoader, SixteenBitsPerChannelAreBroughtToEight)
{
    FIBITMAP* rgb16 = FreeImage_AllocateT(FIT_RGB16, 1, 1);
    FIRGB16* p = (FIRGB16*)FreeImage_GetScanLine(rgb16, 0);
    // The fields here run red, green, blue, the reverse of a palette entry. The upper bytes FF, 80
    // and 12 give 0xFFFF8012; scaling 0x8040 by 255/65535 and cutting off would give 0x7F instead
    // of 0x80.
    p[0] = {0xFF00, 0x8040, 0x1234};
    saveOrFail(rgb16, FIF_PNG, file("rgb16.png"));

    FIBITMAP* rgba16 = FreeImage_AllocateT(FIT_RGBA16, 1, 1);
    FIRGBA16* q = (FIRGBA16*)FreeImage_GetScanLine(rgba16, 0);
    // Alpha is reduced like the colours: 0x4000 becomes 0x40 and moves to the front, giving
    // 0x4001FF7F.
    q[0] = {0x0100, 0xFFFF, 0x7F00, 0x4000};
    saveOrFail(rgba16, FIF_PNG, file("rgba16.png"));

    FIBITMAP* grey16 = FreeImage_AllocateT(FIT_UINT16, 2, 1);
    unsigned short* g = (unsigned short*)FreeImage_GetScanLine(grey16, 0);
    // 0xA0FF lies just below 0xA100, so rounding to the nearest upper byte would give 0xA1; 0xA0
    // is expected, in all three channels.
    g[0] = 0xA0FF, g[1] = 0x0000;
    saveOrFail(grey16, FIF_PNG, file("grey16.png"));

    int w = 0, h = 0;
    EXPECT_EQ(decoded(file("rgb16.png"), &w, &h), (std::vector<uint32_t>{0xFFFF8012}));
    EXPECT_EQ(decoded(file("rgba16.png"), &w, &h), (std::vector<uint32_t>{0x4001FF7F}));
    EXPECT_EQ(decoded(file("grey16.png"), &w, &h), (std::vector<uint32_t>{0xFFA0A0A0, 0xFF000000}));
}

// The file is always read as PNG: the name decides nothing.
TEST_F(TextureLoader, TheContentsDecideNotTheName)
{
    std::vector<uint32_t> image = solidImage(4, 4, 0xFF336699);
    ASSERT_TRUE(writeTestPng(file("png-data.dat"), 4, 4, image, 32));
    FIBITMAP* dib = FreeImage_Allocate(4, 4, 24);
    saveOrFail(dib, FIF_BMP, file("bitmap.png"));
    // The pointer can be reused because saveOrFail has already unloaded the bitmap it held.
    dib = FreeImage_Allocate(4, 4, 24);
    saveOrFail(dib, FIF_JPEG, file("photo.png"));
    int w = 0, h = 0;
    EXPECT_EQ(decoded(file("png-data.dat"), &w, &h), image);
    EXPECT_TRUE(decoded(file("bitmap.png"), &w, &h).empty());
    EXPECT_TRUE(decoded(file("photo.png"), &w, &h).empty());
}

TEST_F(TextureLoader, TruncatedMissingAndEmptyFilesGiveNothing)
{
    ASSERT_TRUE(writeTestPng(file("whole.png"), 64, 64, solidImage(64, 64, 0xFF102030), 24));
    std::vector<unsigned char> bytes = readBytes(file("whole.png"));
    // The first half still begins with the PNG signature, so the damage only shows once the reader
    // gets further into the file.
    bytes.resize(bytes.size() / 2);
    writeBytes(file("truncated.png"), bytes);
    writeBytes(file("empty.png"), {});
    // No successful decode can return -1, so a size written before the failure would be noticed.
    int w = -1, h = -1;
    EXPECT_EQ(decodeImage(file("truncated.png").c_str(), &w, &h), nullptr);
    EXPECT_EQ(decodeImage(file("empty.png").c_str(), &w, &h), nullptr);
    EXPECT_EQ(decodeImage(file("no-such-file.png").c_str(), &w, &h), nullptr);
    EXPECT_EQ(decodeImage("", &w, &h), nullptr);
    EXPECT_EQ(w, -1) << "a failed decode leaves the sizes alone";
}

TEST_F(TextureLoader, AHeaderClaimingAnAbsurdSizeIsAMissingImage)
{
    // At four bytes a pixel this size would need 40,000,000,000 bytes.
    writeBytes(file("huge.png"), pngClaiming(100000, 100000));
    // Only one pixel too wide and one row high: the limit holds for each side, however small the
    // whole image is.
    writeBytes(file("wide.png"), pngClaiming(IMAGE_MAX_SIDE + 1, 1));
    int w = 0, h = 0;
    EXPECT_EQ(decodeImage(file("huge.png").c_str(), &w, &h), nullptr);
    EXPECT_EQ(decodeImage(file("wide.png").c_str(), &w, &h), nullptr);
}

TEST(ImageBufferBytes, SizesOutsideTheLimitsGiveNoBuffer)
{
    struct Case {
        // Wider than int, so that sides such as 2 to the power 33 can be passed at all.
        long long w, h;
        // 0 stands for a refused size. An accepted one needs w * h * 4 bytes, as in 32 * 32 * 4 =
        // 4096.
        size_t bytes;
    } cases[] = {
        {1, 1, 4},
        {32, 32, 4096},
        {IMAGE_MAX_SIDE, IMAGE_MAX_SIDE, (size_t)IMAGE_MAX_SIDE * IMAGE_MAX_SIDE * 4},
        {IMAGE_MAX_SIDE + 1, 1, 0},
        {1, IMAGE_MAX_SIDE + 1, 0},
        {0, 10, 0},
        {10, -1, 0},
        {100000, 100000, 0},
        {1LL << 33, 1LL << 33, 0},   // would overflow 64 bits times 4
    };
    for (const Case& c : cases)
        EXPECT_EQ(imageBufferBytes(c.w, c.h), c.bytes) << c.w << " x " << c.h;
}

//------------------------------------------------------------------------------
// The graphics half, in a real window.
//------------------------------------------------------------------------------

class TextureUpload : public ::testing::Test {
protected:
    // The window comes first because texture calls need a current graphics context. The reset
    // empties the tile table, so registrations start at slot 0.
    void SetUp() override
    {
        openTestWindow();
        resetGame();
    }
};

TEST_F(TextureUpload, AMissingImageIsOneConsoleLineAndTextureZero)
{
    std::string path = file("absent.png");
    testing::internal::CaptureStdout();
    unsigned int texture = loadTexture(path.c_str());
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(texture, 0u);
    // Comparing the whole output also proves that nothing else was printed.
    EXPECT_EQ(said, "Texture " + path + " is missing.\n");

    // A file that exists but is refused gives the same line and the same 0 as one that is absent.
    writeBytes(file("huge-too.png"), pngClaiming(100000, 100000));
    testing::internal::CaptureStdout();
    texture = loadTexture(file("huge-too.png").c_str());
    said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(texture, 0u);
    EXPECT_EQ(said, "Texture " + file("huge-too.png") + " is missing.\n");
}

TEST_F(TextureUpload, EveryLoadMakesANewTextureOfTheImage)
{
    ASSERT_TRUE(writeTestPng(file("tex.png"), 2, 1, {0xFF112233, 0x80445566}, 32));
    unsigned int first = loadTexture(file("tex.png").c_str());
    // The same path twice must give two names: nothing is shared or looked up by path.
    unsigned int second = loadTexture(file("tex.png").c_str());
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);

    // What the graphics library holds: RGBA, left pixel first, alpha kept.
    glBindTexture(GL_TEXTURE_2D, second);
    // Two pixels of four bytes. A row of 8 bytes also fits the default pack alignment of 4, so no
    // padding is written.
    unsigned char rgba[8] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(std::vector<unsigned char>(rgba, rgba + 8),
              (std::vector<unsigned char>{0x11, 0x22, 0x33, 0xFF, 0x44, 0x55, 0x66, 0x80}));
    GLint filter = 0, wrap = 0, mode = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    // This mode belongs to the texture unit, not to the bound texture. Modulate multiplies the
    // image by the current colour.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(filter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_REPEAT);
    EXPECT_EQ(mode, GL_MODULATE);
}

// Every registration takes the next slot, a failed one included, so later
// codes keep their own slots.
TEST_F(TextureUpload, RegistrationTakesASlotEvenForAMissingImage)
{
    ASSERT_TRUE(writeTestPng(file("cell.png"), 1, 1, {0xFF00FF00}, 24));
    registerTileTexture(file("cell.png").c_str());
    // Captured only to keep the expected console line out of the test output.
    testing::internal::CaptureStdout();
    registerTileTexture(file("gone.png").c_str());
    testing::internal::GetCapturedStdout();
    registerTileTexture(file("cell.png").c_str());
    EXPECT_EQ(game.tileTypeCount, 3);
    EXPECT_NE(game.tileTextures[0], 0u);
    EXPECT_EQ(game.tileTextures[1], 0u);
    EXPECT_NE(game.tileTextures[2], 0u);

    // The table has 30 slots and is never written beyond them (the count
    // itself lies right after the table).
    game.tileTypeCount = TILE_TEXTURE_SLOTS;
    registerTileTexture(file("cell.png").c_str());
    EXPECT_EQ(game.tileTypeCount, TILE_TEXTURE_SLOTS);
}
