// The art generator: the files the game loads, as its loader reads them.
#include "art.h"
#include "render/render.h"
#include "testGame.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

// An image as the game's loader hands it to the graphics library (its own
// decodeImage): top row of the file first. Row 0 is drawn along the lower
// edge of a cell, so the last row is what the player sees at the top.
struct LoadedImage {
    int width = 0, height = 0;
    std::vector<unsigned char> bgra;
    Rgba at(int x, int row) const
    {
        const unsigned char* p = &bgra[((size_t)row * width + x) * 4];
        return Rgba{p[2], p[1], p[0], p[3]};
    }
    // Pixel (x, y) as it shows on screen, y counted downwards from the top.
    Rgba onScreen(int x, int y) const { return at(x, height - 1 - y); }
};

bool loadLikeTheGame(const std::string& path, LoadedImage& out)
{
    unsigned char* pixels = decodeImage(path.c_str(), &out.width, &out.height);
    if (!pixels)
        return false;
    out.bgra.assign(pixels, pixels + (size_t)out.width * out.height * 4);
    std::free(pixels);
    return true;
}

bool isSand(Rgba c) { return c.r > 150 && c.r > c.b + 40; }
bool isWater(Rgba c) { return c.b > c.r + 60; }

struct ArtFolder : ::testing::Test {
    static std::string folder;
    static void SetUpTestSuite()
    {
        folder = testFolder("tools");
        ASSERT_EQ(writeAllArt(folder), "");
    }
    LoadedImage load(const char* file)
    {
        LoadedImage image;
        EXPECT_TRUE(loadLikeTheGame(folder + "/" + file, image)) << file;
        return image;
    }
};
std::string ArtFolder::folder;

}   // namespace

// Every image the game asks for exists, loads, and is 32 x 32; ground is
// opaque; a figure has a transparent background and an opaque body.
TEST_F(ArtFolder, EveryImageTheGameLoadsIsThere)
{
    std::set<std::string> wanted = {"text_balloon.png", "timeback.png", "char1.png"};
    for (const TileFacts& tile : tileCatalogue)
        wanted.insert(tile.image + std::strlen("textures/"));
    ASSERT_EQ(wanted.size(), (size_t)ART_IMAGE_COUNT);

    std::set<std::string> written;
    for (const ArtImage& art : artImages) {
        written.insert(art.file);
        LoadedImage image = load(art.file);
        ASSERT_EQ(image.width, ART_SIDE) << art.file;
        ASSERT_EQ(image.height, ART_SIDE) << art.file;
        int clear = 0, opaque = 0;
        for (int row = 0; row < ART_SIDE; ++row)
            for (int x = 0; x < ART_SIDE; ++x) {
                clear += image.at(x, row).a == 0;
                opaque += image.at(x, row).a == 255;
            }
        if (art.figure) {
            for (int corner = 0; corner < 4; ++corner)
                EXPECT_EQ(image.at(corner % 2 * 31, corner / 2 * 31).a, 0) << art.file;
            EXPECT_GT(clear, 150) << art.file;
            EXPECT_GT(opaque, 250) << art.file;
            EXPECT_EQ(clear + opaque, ART_SIDE * ART_SIDE) << art.file << ": edges are hard, not half clear";
        } else {
            EXPECT_EQ(opaque, ART_SIDE * ART_SIDE) << art.file;
        }
    }
    EXPECT_EQ(written, wanted);
}

// Each shore piece, as the game draws it, shows sand in the middle of every
// side its name gives (t: the neighbour above) and water on the others.
TEST_F(ArtFolder, ShorePiecesShowLandOnTheirSidesOnScreen)
{
    struct Piece {
        const char* file;
        bool right, left, top, bottom;
    };
    const Piece pieces[] = {
        {"shore-r.png", 1, 0, 0, 0},  {"shore-l.png", 0, 1, 0, 0},  {"shore-t.png", 0, 0, 1, 0},
        {"shore-b.png", 0, 0, 0, 1},  {"shore-tr.png", 1, 0, 1, 0}, {"shore-tl.png", 0, 1, 1, 0},
        {"shore-br.png", 1, 0, 0, 1}, {"shore-bl.png", 0, 1, 0, 1},
    };
    for (const Piece& p : pieces) {
        LoadedImage image = load(p.file);
        struct Edge {
            bool land;
            int x, y;   // on screen, one pixel in from the middle of the side
            const char* side;
        };
        const Edge edges[] = {{p.right, 30, 16, "right"},
                              {p.left, 1, 16, "left"},
                              {p.top, 16, 1, "top"},
                              {p.bottom, 16, 30, "bottom"}};
        for (const Edge& e : edges) {
            Rgba c = image.onScreen(e.x, e.y);
            EXPECT_TRUE(e.land ? isSand(c) : isWater(c))
                << p.file << " " << e.side << " shows (" << (int)c.r << ", " << (int)c.g << ", " << (int)c.b << ")";
        }
        EXPECT_TRUE(isWater(image.onScreen(16, 16))) << p.file << ": water in the middle";
    }
}

// A straight coast of equal pieces joins up: where one cell's beach ends at
// its lower edge, the next one's begins at its upper edge with the same sand.
TEST_F(ArtFolder, StraightCoastsJoinAcrossCells)
{
    LoadedImage right = load("shore-r.png");
    for (int x = 0; x < ART_SIDE; ++x)
        EXPECT_EQ(isSand(right.onScreen(x, 0)), isSand(right.onScreen(x, 31))) << "column " << x;
    LoadedImage top = load("shore-t.png");
    for (int y = 0; y < ART_SIDE; ++y)
        EXPECT_EQ(isSand(top.onScreen(0, y)), isSand(top.onScreen(31, y))) << "row " << y;
}

// Two PNG files hold the same image: the same size, pixel format and pixels.
// The encoded bytes may differ with the version of libpng or zlib that wrote
// them, so they are not compared.
static ::testing::AssertionResult samePngImage(const std::string& a, const std::string& b)
{
    FIBITMAP* first = FreeImage_Load(FIF_PNG, a.c_str(), PNG_DEFAULT);
    FIBITMAP* second = FreeImage_Load(FIF_PNG, b.c_str(), PNG_DEFAULT);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (!first || !second) {
        result = ::testing::AssertionFailure() << (first ? b : a) << " does not load as a PNG";
    } else if (FreeImage_GetWidth(first) != FreeImage_GetWidth(second) ||
               FreeImage_GetHeight(first) != FreeImage_GetHeight(second)) {
        result = ::testing::AssertionFailure() << "the sizes differ";
    } else if (FreeImage_GetBPP(first) != FreeImage_GetBPP(second) ||
               FreeImage_GetColorType(first) != FreeImage_GetColorType(second) ||
               FreeImage_GetImageType(first) != FreeImage_GetImageType(second)) {
        result = ::testing::AssertionFailure() << "the pixel formats differ";
    } else {
        unsigned int rowBytes = FreeImage_GetLine(first);
        for (unsigned int y = 0; y < FreeImage_GetHeight(first); ++y)
            if (std::memcmp(FreeImage_GetScanLine(first, (int)y), FreeImage_GetScanLine(second, (int)y),
                            rowBytes) != 0) {
                result = ::testing::AssertionFailure() << "the pixels differ in scan line " << y;
                break;
            }
    }
    if (first)
        FreeImage_Unload(first);
    if (second)
        FreeImage_Unload(second);
    return result;
}

// The images in textures/ are the generator's output: art changed in the
// generator but not written out would show here.
TEST_F(ArtFolder, ShippedTexturesAreTheGeneratorsOutput)
{
    for (const ArtImage& art : artImages)
        EXPECT_TRUE(samePngImage(std::string(VALE6_SOURCE_DIR) + "/textures/" + art.file,
                                 folder + "/" + art.file))
            << art.file;
}

// Ground stays readable at night: under the tint of 0.3 every ground image
// keeps some bright pixels and visible contrast.
TEST_F(ArtFolder, GroundReadsUnderTheNightTint)
{
    for (const ArtImage& art : artImages) {
        if (art.figure)
            continue;
        Picture p = paintArtImage(art);
        tintPicture(p, 0.3);
        int brightest = 0, darkest = 255;
        for (const Rgba& c : p.pixels) {
            int v = std::max(c.r, std::max(c.g, c.b));
            brightest = std::max(brightest, v);
            darkest = std::min(darkest, v);
        }
        EXPECT_GE(brightest, 55) << art.file;
        EXPECT_GE(brightest - darkest, 15) << art.file;
    }
}
