// The icon of the installed game: the blue dragon on a plain, in a square
// with rounded corners and a dark rim, drawn at the size of a cell and
// resampled to each size a desktop asks for.
#include "art.h"

#include "world/world.h"

#include <cstring>

const int artIconSizes[ART_ICON_SIZE_COUNT] = {16, 32, 48, 64, 128, 256};

static const ArtImage& artNamed(const char* file)
{
    for (const ArtImage& image : artImages)
        if (std::strcmp(image.file, file) == 0)
            return image;
    return artImages[0];
}

// Inside the square of side ART_SIDE whose corners are rounded with radius r.
static int insideRounded(int x, int y, int r)
{
    int cx = x < r ? r : x >= ART_SIDE - r ? ART_SIDE - 1 - r : x;
    int cy = y < r ? r : y >= ART_SIDE - r ? ART_SIDE - 1 - r : y;
    int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

static Picture iconAtCellSize()
{
    const int radius = 6;
    const Rgba rim = {28, 22, 34, 255};
    Picture ground = paintArtImage(artNamed(tileImageFile(TILE_PLAIN1)));
    Picture icon = makePicture(ART_SIDE, ART_SIDE, Rgba{0, 0, 0, 0});
    for (int y = 0; y < ART_SIDE; ++y)
        for (int x = 0; x < ART_SIDE; ++x) {
            if (!insideRounded(x, y, radius))
                continue;
            int edge = !insideRounded(x - 1, y, radius) || !insideRounded(x + 1, y, radius) ||
                       !insideRounded(x, y - 1, radius) || !insideRounded(x, y + 1, radius) || x == 0 ||
                       y == 0 || x == ART_SIDE - 1 || y == ART_SIDE - 1;
            putPixel(icon, x, y, edge ? rim : pixelOf(ground, x, y));
        }
    blitPicture(icon, paintArtImage(artNamed(tileImageFile(TILE_DRAGON_BLUE))), 0, 0);
    return icon;
}

static int commonMultiple(int a, int b)
{
    int m = a;
    while (m % b)
        m += a;
    return m;
}

// Each pixel of the result is the mean of the block of the picture it
// covers, weighted by alpha so that clear pixels lend no colour. The picture
// is first blown up to a common multiple of both sides, so that blocks fall
// on whole pixels and the arithmetic stays in integers.
Picture artIcon(int size)
{
    Picture cell = iconAtCellSize();
    int large = commonMultiple(ART_SIDE, size), block = large / size;
    Picture icon = makePicture(size, size, Rgba{0, 0, 0, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            long r = 0, g = 0, b = 0, a = 0;
            for (int v = y * block; v < (y + 1) * block; ++v)
                for (int u = x * block; u < (x + 1) * block; ++u) {
                    Rgba c = pixelOf(cell, u * ART_SIDE / large, v * ART_SIDE / large);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            if (a == 0)
                continue;
            long count = (long)block * block;
            putPixel(icon, x, y,
                     Rgba{(uint8_t)((r + a / 2) / a), (uint8_t)((g + a / 2) / a), (uint8_t)((b + a / 2) / a),
                          (uint8_t)((a + count / 2) / count)});
        }
    return icon;
}

std::string writeIcons(const std::string& folder)
{
    for (int size : artIconSizes) {
        std::string path = folder + "/vale6-" + std::to_string(size) + ".png";
        std::string why = writePicture(artIcon(size), path);
        if (!why.empty())
            return path + ": " + why;
    }
    return "";
}
