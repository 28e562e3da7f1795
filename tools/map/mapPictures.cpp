// Pictures of a map: the overview and a region drawn with the game's images.
#include "mapTool.h"

#include "shell/shell.h"

#include <algorithm>
#include <cstdlib>

Rgba overviewColour(int code)
{
    if (code >= 0 && code < TILE_CATALOGUE_SIZE) {
        const unsigned char* c = tileCatalogue[code].overview;
        return Rgba{c[0], c[1], c[2], 255};
    }
    return Rgba{255, 0, 255, 255};
}

// The marks of the overview, each in colour c with a black rim so that it
// shows on any ground, centred on a map cell. A ring and a square leave the
// cell itself showing; a dot of radius 0 is the cell in a black frame.
enum MarkShape { MARK_RING, MARK_SQUARE, MARK_DOT };

static void markCell(Picture& p, int mapX, int mapY, MarkShape shape, int radius, Rgba c)
{
    const Rgba black = Rgba{0, 0, 0, 255};
    int px = mapX, py = MAP_SIDE - 1 - mapY;
    for (int dy = -radius - 2; dy <= radius + 2; ++dy)
        for (int dx = -radius - 2; dx <= radius + 2; ++dx) {
            int inner = 0, rim = 0;
            if (shape == MARK_RING) {
                int d2 = dx * dx + dy * dy;
                inner = d2 >= (radius - 1) * (radius - 1) && d2 <= radius * radius + radius;
                rim = d2 > radius * radius + radius && d2 <= (radius + 1) * (radius + 1) + radius + 1;
            } else {
                int d = std::max(std::abs(dx), std::abs(dy));
                inner = d <= radius && (shape == MARK_DOT || d >= radius - 1);
                rim = d == radius + 1;
            }
            if (inner)
                putPixel(p, px + dx, py + dy, c);
            else if (rim)
                putPixel(p, px + dx, py + dy, black);
        }
}

static bool isFixedPlace(int x, int y)
{
    for (const FixedPlace& place : fixedPlaces)
        if (place.x == x && place.y == y)
            return true;
    return false;
}

Picture renderOverview()
{
    Picture p = makePicture(MAP_SIDE, MAP_SIDE, Rgba{0, 0, 0, 255});
    for (int y = 0; y < MAP_SIDE; ++y)
        for (int x = 0; x < MAP_SIDE; ++x)
            putPixel(p, x, MAP_SIDE - 1 - y, overviewColour(getTile(x, y)));
    // Treasures first, so that the rims of their dots never cover a town's
    // or castle's mark; the fixed places last, over everything.
    for (int y = 0; y < MAP_SIDE; ++y)
        for (int x = 0; x < MAP_SIDE; ++x)
            if (getTile(x, y) == TILE_TREASURE)
                markCell(p, x, y, MARK_DOT, 0, overviewColour(TILE_TREASURE));
    for (int y = 0; y < MAP_SIDE; ++y)
        for (int x = 0; x < MAP_SIDE; ++x) {
            int code = getTile(x, y);
            if (isTownCell(code) && !isFixedPlace(x, y))
                markCell(p, x, y, code == TILE_TOWN ? MARK_RING : MARK_SQUARE, 3, overviewColour(code));
        }
    for (const FixedPlace& place : fixedPlaces) {
        Rgba c = Rgba{255, 60, 200, 255};   // named towns
        if (&place == &fixedPlaces[PLACE_START])
            c = Rgba{255, 255, 255, 255};
        else if (&place == &fixedPlaces[dragons[DRAGON_BLUE].place])
            c = Rgba{80, 160, 255, 255};
        else if (&place == &fixedPlaces[dragons[DRAGON_GREEN].place])
            c = Rgba{90, 255, 90, 255};
        markCell(p, place.x, place.y, MARK_RING, place.kind == PLACE_WALKABLE ? 6 : 4, c);
    }
    return p;
}

// The game draws a file's top row along a cell's lower edge. Returns "" or
// why the file is no image the game would show.
static std::string cellImage(const std::string& path, Picture* cell)
{
    Picture read;
    std::string why = readGameImage(path, read);
    if (!why.empty())
        return why;
    Picture upright = flipPicture(read);
    if (upright.width == CELL_PIXELS && upright.height == CELL_PIXELS) {
        *cell = upright;
        return "";
    }
    // Stretched over one cell, as the game's textured quad stretches it.
    *cell = makePicture(CELL_PIXELS, CELL_PIXELS, Rgba{0, 0, 0, 0});
    for (int y = 0; y < CELL_PIXELS; ++y)
        for (int x = 0; x < CELL_PIXELS; ++x)
            putPixel(*cell, x, y, pixelOf(upright, x * upright.width / CELL_PIXELS, y * upright.height / CELL_PIXELS));
    return "";
}

Picture renderRegion(int cx, int cy, const std::string& texturesFolder, std::vector<std::string>& missing)
{
    const int columns = viewColumns(), rows = viewRows();
    std::vector<Picture> images(TILE_CATALOGUE_SIZE);
    missing.clear();
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code) {
        std::string path = texturesFolder + "/" + tileImageFile(code);
        std::string why = cellImage(path, &images[code]);
        if (!why.empty())
            missing.push_back(path + ": " + why);
    }
    if (!missing.empty())
        return Picture();
    Picture p = makePicture(columns * CELL_PIXELS, rows * CELL_PIXELS, Rgba{0, 0, 0, 255});
    int left = viewLeft(cx), bottom = viewBottom(cy);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            int code = getTile(left + i, bottom + j);
            if (code == TILE_UNKNOWN)
                continue;   // drawn black
            int slot = code < TILE_CATALOGUE_SIZE ? code : TILE_UNKNOWN;
            blitPicture(p, images[slot], i * CELL_PIXELS, (rows - 1 - j) * CELL_PIXELS);
        }
    for (const Dragon& d : dragons) {
        int i = fixedPlaces[d.place].x - left, j = fixedPlaces[d.place].y - bottom;
        if (i >= 0 && i < columns && j >= 0 && j < rows)
            blitPicture(p, images[d.image], i * CELL_PIXELS, (rows - 1 - j) * CELL_PIXELS);
    }
    return p;
}
