// Pictures of a map: the overview and a region drawn with the game's images.
#include "art.h"
#include "mapTool.h"

#include "shell/shell.h"

static const Rgba overviewColours[TILE_CATALOGUE_SIZE] = {
    {0, 0, 0, 255},       {40, 100, 210, 255},  {96, 160, 236, 255},  {96, 160, 236, 255},
    {96, 160, 236, 255},  {96, 160, 236, 255},  {96, 160, 236, 255},  {96, 160, 236, 255},
    {96, 160, 236, 255},  {96, 160, 236, 255}, {140, 124, 112, 255}, {30, 120, 44, 255},
    {100, 196, 76, 255},  {162, 204, 82, 255},  {230, 40, 40, 255},   {250, 250, 250, 255},
    {255, 210, 0, 255},   {60, 120, 250, 255},  {60, 190, 70, 255},   {84, 222, 84, 255},
    {240, 72, 62, 255},   {74, 136, 248, 255},
};

Rgba overviewColour(int code)
{
    if (code >= 0 && code < TILE_CATALOGUE_SIZE)
        return overviewColours[code];
    return Rgba{255, 0, 255, 255};
}

// A ring of colour c, two pixels thick with a black rim, around a cell.
static void markCell(Picture& p, int mapX, int mapY, int radius, Rgba c)
{
    int px = mapX, py = MAP_SIDE - 1 - mapY;
    for (int dy = -radius - 2; dy <= radius + 2; ++dy)
        for (int dx = -radius - 2; dx <= radius + 2; ++dx) {
            int d2 = dx * dx + dy * dy;
            if (d2 >= (radius - 1) * (radius - 1) && d2 <= radius * radius + radius)
                putPixel(p, px + dx, py + dy, c);
            else if (d2 > radius * radius + radius && d2 <= (radius + 1) * (radius + 1) + radius + 1)
                putPixel(p, px + dx, py + dy, Rgba{0, 0, 0, 255});
        }
}

Picture renderOverview()
{
    Picture p = makePicture(MAP_SIDE, MAP_SIDE, Rgba{0, 0, 0, 255});
    for (int y = 0; y < MAP_SIDE; ++y)
        for (int x = 0; x < MAP_SIDE; ++x)
            putPixel(p, x, MAP_SIDE - 1 - y, overviewColour(getTile(x, y)));
    for (const FixedPlace& place : fixedPlaces) {
        Rgba c = Rgba{255, 60, 200, 255};   // named towns
        if (&place == &fixedPlaces[0])
            c = Rgba{255, 255, 255, 255};
        else if (place.x == game.blueDragonX && place.y == game.blueDragonY)
            c = Rgba{80, 160, 255, 255};
        else if (place.x == game.greenDragonX && place.y == game.greenDragonY)
            c = Rgba{90, 255, 90, 255};
        markCell(p, place.x, place.y, place.kind == PLACE_WALKABLE ? 6 : 4, c);
    }
    return p;
}

// The game draws a file's top row along a cell's lower edge.
static Picture cellImage(const std::string& folder, const char* file, int* ok)
{
    Picture read;
    *ok = readImageFile(folder + "/" + file, read) && read.width > 0 && read.height > 0;
    if (!*ok)
        return makePicture(ART_SIDE, ART_SIDE, Rgba{255, 255, 255, 255});
    Picture upright = flipPicture(read);
    if (upright.width == ART_SIDE && upright.height == ART_SIDE)
        return upright;
    // Stretched over one cell, as the game's textured quad stretches it.
    Picture cell = makePicture(ART_SIDE, ART_SIDE, Rgba{0, 0, 0, 0});
    for (int y = 0; y < ART_SIDE; ++y)
        for (int x = 0; x < ART_SIDE; ++x)
            putPixel(cell, x, y, pixelOf(upright, x * upright.width / ART_SIDE, y * upright.height / ART_SIDE));
    return cell;
}

Picture renderRegion(int cx, int cy, const std::string& texturesFolder)
{
    const int columns = 20, rows = 15;
    std::vector<Picture> images(TILE_CATALOGUE_SIZE);
    std::vector<int> loaded(TILE_CATALOGUE_SIZE);
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code) {
        const char* file = tileImagePaths[code] + sizeof("textures/") - 1;
        images[code] = cellImage(texturesFolder, file, &loaded[code]);
    }
    Picture p = makePicture(columns * ART_SIDE, rows * ART_SIDE, Rgba{0, 0, 0, 255});
    int left = cx - columns / 2, bottom = cy - rows / 2;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            int code = getTile(left + i, bottom + j);
            if (code == TILE_UNKNOWN)
                continue;   // drawn black
            int slot = (code < TILE_CATALOGUE_SIZE && loaded[code]) ? code : TILE_UNKNOWN;
            blitPicture(p, images[slot], i * ART_SIDE, (rows - 1 - j) * ART_SIDE);
        }
    const int dragons[2][3] = {{game.blueDragonX, game.blueDragonY, TILE_DRAGON_BLUE},
                               {game.greenDragonX, game.greenDragonY, TILE_DRAGON_GREEN}};
    for (const auto& d : dragons) {
        int i = d[0] - left, j = d[1] - bottom;
        if (i >= 0 && i < columns && j >= 0 && j < rows)
            blitPicture(p, images[d[2]], i * ART_SIDE, (rows - 1 - j) * ART_SIDE);
    }
    return p;
}
