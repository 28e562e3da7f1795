// The ground images: water and its shore pieces, mountains, forest, the two
// plains, town, castle, treasure and the unknown cell. Every ground image is
// opaque and seamless, so that a field of equal cells shows no grid, and is
// lit brightly enough to stay readable under the night tint of 0.3.
#include "art.h"

#include <cmath>

static const double PI = 3.14159265358979323846;

//------------------------------------------------------------------------------
// Grass, the ground under every land image
//------------------------------------------------------------------------------

static void paintGrass(Picture& p, Rgba base, int seed)
{
    for (int y = 0; y < ART_SIDE; ++y)
        for (int x = 0; x < ART_SIDE; ++x) {
            double n = 0.65 * tileNoise(x, y, 8, seed) + 0.35 * tileNoise(x, y, 4, seed + 1);
            putPixel(p, x, y, shadeColour(base, 0.92 + 0.14 * n));
        }
    // Tufts: a light blade over a dark root, at places that repeat with the tile.
    for (int k = 0; k < 14; ++k) {
        int x = (int)(artHash(k, 1, seed) * ART_SIDE), y = (int)(artHash(k, 2, seed) * ART_SIDE);
        putPixel(p, x, y, shadeColour(base, 1.25));
        putPixel(p, x, (y + 1) % ART_SIDE, shadeColour(base, 0.72));
        putPixel(p, (x + 1) % ART_SIDE, (y + 1) % ART_SIDE, shadeColour(base, 0.8));
    }
}

static const Rgba GRASS = {98, 196, 74, 255};

void paintPlain1(Picture& p)
{
    paintGrass(p, GRASS, 11);
}

// The second plain is a drier meadow with flowers, so that the two plains
// break up wide grassland without looking like different terrain.
void paintPlain2(Picture& p)
{
    paintGrass(p, rgb(136, 204, 76), 23);
    const Rgba petals[3] = {rgb(255, 255, 240), rgb(255, 226, 70), rgb(255, 140, 190)};
    for (int k = 0; k < 7; ++k) {
        int x = 2 + (int)(artHash(k, 5, 23) * 28), y = 2 + (int)(artHash(k, 6, 23) * 28);
        Rgba c = petals[k % 3];
        putPixel(p, x - 1, y, c);
        putPixel(p, x + 1, y, c);
        putPixel(p, x, y - 1, c);
        putPixel(p, x, y + 1, c);
        putPixel(p, x, y, rgb(255, 190, 40));
    }
}

//------------------------------------------------------------------------------
// Water and shores
//------------------------------------------------------------------------------

static const Rgba WATER = {52, 132, 236, 255};

// Open water: a gentle swell of light and shade with short wave crests. The
// crests are placed modulo 32 so that they run on across neighbouring cells.
void paintWater(Picture& p)
{
    for (int y = 0; y < ART_SIDE; ++y)
        for (int x = 0; x < ART_SIDE; ++x) {
            double swell = 0.5 + 0.5 * std::sin(2 * PI * (x + 2 * y) / 32.0);
            double n = 0.6 * tileNoise(x, y, 8, 3) + 0.4 * swell;
            putPixel(p, x, y, shadeColour(WATER, 0.88 + 0.22 * n));
        }
    const int crests[5][3] = {{3, 4, 6}, {20, 7, 4}, {11, 15, 5}, {26, 21, 6}, {6, 26, 4}};
    for (const auto& c : crests) {
        // A crest is a flattened arc, light on top and dark below.
        for (int i = 0; i < c[2]; ++i) {
            int x = (c[0] + i) % ART_SIDE;
            int lift = (i == 0 || i == c[2] - 1) ? 1 : 0;
            putPixel(p, x, (c[1] + lift) % ART_SIDE, rgb(170, 220, 255));
            putPixel(p, x, (c[1] + lift + 1) % ART_SIDE, shadeColour(WATER, 0.8));
        }
    }
}

// How far the beach reaches into a shore cell from its land side, at pixel
// t along that side. The wobble repeats every 16 pixels and is mirrored about
// the cell's edge (phase 0 or 8), so the first and last pixel of a side have
// the same depth: straight coasts of equal pieces, and a corner piece and
// the straight piece beside it, join without a step.
static double beachDepth(int t, int phase)
{
    return 8.0 + 1.5 * std::cos(2 * PI * (t + 0.5 + phase) / 16.0);
}

enum { SIDE_RIGHT = 1, SIDE_LEFT = 2, SIDE_TOP = 4, SIDE_BOTTOM = 8 };

// Water with a sand beach on the given sides (top = the neighbour above).
// Each pixel takes the band of the side it lies deepest in: dry sand, wet
// sand, a line of foam, then the water of paintWater.
static void paintShore(Picture& p, int sides)
{
    paintWater(p);
    const Rgba sand = rgb(244, 220, 146), wet = rgb(214, 184, 112), foam = rgb(236, 250, 255);
    for (int y = 0; y < ART_SIDE; ++y)
        for (int x = 0; x < ART_SIDE; ++x) {
            // margin < 0 inside the beach: how far the pixel is from its edge
            double margin = 1e9;
            if (sides & SIDE_RIGHT)
                margin = std::fmin(margin, (ART_SIDE - 1 - x) - beachDepth(y, 0));
            if (sides & SIDE_LEFT)
                margin = std::fmin(margin, x - beachDepth(y, 8));
            if (sides & SIDE_TOP)
                margin = std::fmin(margin, y - beachDepth(x, 8));
            if (sides & SIDE_BOTTOM)
                margin = std::fmin(margin, (ART_SIDE - 1 - y) - beachDepth(x, 0));
            Rgba c;
            if (margin < -2.0)
                c = shadeColour(sand, 0.94 + 0.1 * artHash(x, y, 41));
            else if (margin < 0.0)
                c = wet;
            else if (margin < 1.2)
                c = foam;
            else if (margin < 2.4 && artHash(x, y, 43) < 0.5)
                c = mixColour(foam, pixelOf(p, x, y), 0.5);
            else
                continue;
            putPixel(p, x, y, c);
        }
}

void paintShoreR(Picture& p) { paintShore(p, SIDE_RIGHT); }
void paintShoreL(Picture& p) { paintShore(p, SIDE_LEFT); }
void paintShoreT(Picture& p) { paintShore(p, SIDE_TOP); }
void paintShoreB(Picture& p) { paintShore(p, SIDE_BOTTOM); }
void paintShoreTR(Picture& p) { paintShore(p, SIDE_TOP | SIDE_RIGHT); }
void paintShoreTL(Picture& p) { paintShore(p, SIDE_TOP | SIDE_LEFT); }
void paintShoreBR(Picture& p) { paintShore(p, SIDE_BOTTOM | SIDE_RIGHT); }
void paintShoreBL(Picture& p) { paintShore(p, SIDE_BOTTOM | SIDE_LEFT); }

//------------------------------------------------------------------------------
// Mountains and forest
//------------------------------------------------------------------------------

// One peak: a lit left flank, a shaded right flank and a snow cap whose lower
// edge zigzags.
static void paintPeak(Picture& p, double top, double cx, double baseY, double halfWidth, double snowLine)
{
    const Rgba lit = rgb(200, 180, 156), shade = rgb(132, 114, 102), snow = rgb(250, 252, 255),
               snowShade = rgb(196, 214, 240), edge = rgb(78, 64, 58);
    double left[] = {cx - halfWidth, baseY, cx, top, cx, baseY};
    double right[] = {cx, top, cx + halfWidth, baseY, cx, baseY};
    fillPolygon(p, left, 3, lit);
    fillPolygon(p, right, 3, shade);
    for (int y = 0; y < ART_SIDE; ++y)
        for (int x = 0; x < ART_SIDE; ++x) {
            double depth = (y + 0.5 - top) / (baseY - top);
            if (depth < 0 || std::fabs(x + 0.5 - cx) > depth * halfWidth)
                continue;
            double zig = ((x % 4) < 2 ? 1.5 : 0.0);
            if (y + 0.5 < snowLine + zig)
                putPixel(p, x, y, x + 0.5 < cx ? snow : snowShade);
        }
    drawLine(p, (int)(cx - halfWidth), (int)baseY - 1, (int)cx, (int)top, edge);
    drawLine(p, (int)cx, (int)top, (int)(cx + halfWidth), (int)baseY - 1, edge);
}

void paintMountains(Picture& p)
{
    paintGrass(p, GRASS, 11);
    paintPeak(p, 7, 23, 25, 10, 12);
    paintPeak(p, 3, 12, 29, 13, 9);
    // Rocks at the foot tie the peaks to the grass.
    fillEllipse(p, 27, 28, 3, 1.6, rgb(150, 134, 120));
    fillEllipse(p, 4, 29, 2.5, 1.4, rgb(150, 134, 120));
}

// A round-crowned tree: trunk, dark crown, lit upper left.
static void paintTree(Picture& p, double cx, double cy, double r)
{
    fillRect(p, (int)cx - 1, (int)(cy + r * 0.5), (int)cx, (int)(cy + r + 2), rgb(112, 72, 40));
    fillEllipse(p, cx, cy, r + 1, r + 0.6, rgb(22, 92, 40));
    fillEllipse(p, cx, cy, r, r - 0.4, rgb(40, 142, 56));
    fillEllipse(p, cx - r * 0.3, cy - r * 0.35, r * 0.55, r * 0.45, rgb(92, 196, 84));
}

void paintForest(Picture& p)
{
    paintGrass(p, rgb(70, 164, 62), 17);
    // Back rows first, so that nearer trees cover the ones behind them.
    const double trees[][3] = {{7, 6, 5}, {22, 4, 5}, {15, 14, 5.5}, {29, 16, 4.5}, {5, 22, 5}, {22, 25, 5.5}};
    for (const auto& t : trees)
        paintTree(p, t[0], t[1], t[2]);
}

//------------------------------------------------------------------------------
// Places
//------------------------------------------------------------------------------

// A house with a gabled roof, its wall from (x0, y0) to (x1, y1).
static void paintHouse(Picture& p, int x0, int y0, int x1, int y1, Rgba roof)
{
    fillRect(p, x0, y0, x1, y1, rgb(246, 236, 212));
    fillRect(p, x0, y1 + 1, x1, y1 + 1, rgb(90, 130, 60));   // its shadow on the grass
    double mid = (x0 + x1 + 1) / 2.0;
    double gable[] = {x0 - 1.0, y0 + 0.5, mid, y0 - 5.5, x1 + 2.0, y0 + 0.5};
    fillPolygon(p, gable, 3, roof);
    drawLine(p, x0 - 1, y0, (int)mid, y0 - 5, shadeColour(roof, 0.65));
    drawLine(p, (int)mid, y0 - 5, x1 + 1, y0, shadeColour(roof, 0.65));
    int door = (x0 + x1) / 2;
    fillRect(p, door, y1 - 3, door + 1, y1, rgb(120, 72, 40));
    fillRect(p, x0 + 1, y0 + 2, x0 + 2, y0 + 3, rgb(255, 222, 100));
    fillRect(p, x1 - 2, y0 + 2, x1 - 1, y0 + 3, rgb(255, 222, 100));
}

void paintTown(Picture& p)
{
    paintGrass(p, GRASS, 11);
    // A dirt lane through the town, running out at all four sides.
    const Rgba lane = rgb(206, 170, 112);
    fillRect(p, 14, 0, 17, 31, lane);
    fillRect(p, 0, 15, 31, 17, lane);
    paintHouse(p, 3, 6, 11, 12, rgb(216, 64, 52));
    paintHouse(p, 20, 7, 28, 12, rgb(70, 110, 220));
    paintHouse(p, 4, 23, 11, 28, rgb(236, 150, 40));
    paintHouse(p, 20, 23, 28, 28, rgb(216, 64, 52));
}

void paintCastle(Picture& p)
{
    paintGrass(p, GRASS, 11);
    const Rgba stone = rgb(210, 210, 222), dark = rgb(146, 146, 166), edge = rgb(70, 70, 90);
    // Curtain wall and two towers with battlements.
    fillRect(p, 6, 14, 25, 29, stone);
    fillRect(p, 2, 9, 9, 29, stone);
    fillRect(p, 22, 9, 29, 29, stone);
    for (int x = 2; x <= 29; x += 3) {
        int top = (x <= 9 || x >= 22) ? 7 : 12;
        fillRect(p, x, top, x + 1, top + 1, stone);
    }
    // Mortar lines every fourth row, staggered.
    for (int y = 17; y <= 29; y += 4)
        for (int x = 2; x <= 29; ++x)
            if (pixelOf(p, x, y).r == stone.r && (x + (y / 4) * 2) % 6 != 0)
                putPixel(p, x, y, dark);
    fillRect(p, 9, 9, 9, 29, dark);
    fillRect(p, 22, 9, 22, 29, dark);
    // Gate with its arch, windows, and the banner over the keep.
    fillRect(p, 13, 21, 18, 29, rgb(72, 46, 34));
    fillEllipse(p, 16, 21.5, 3, 3, rgb(72, 46, 34));
    fillRect(p, 5, 13, 6, 15, edge);
    fillRect(p, 25, 13, 26, 15, edge);
    drawLine(p, 16, 3, 16, 13, rgb(90, 70, 50));
    double flag[] = {17, 3, 24, 5, 17, 7.5};
    fillPolygon(p, flag, 3, rgb(236, 44, 44));
}

void paintTreasure(Picture& p)
{
    paintGrass(p, GRASS, 11);
    const Rgba wood = rgb(184, 108, 48), woodDark = rgb(120, 66, 30), gold = rgb(255, 212, 60),
               edge = rgb(60, 34, 20);
    fillEllipse(p, 16, 27, 11, 2.2, rgb(70, 140, 56));            // shadow
    fillRect(p, 6, 16, 25, 26, wood);                              // body
    fillEllipse(p, 16, 15, 10.5, 5, shadeColour(wood, 1.15));      // arched lid
    fillRect(p, 6, 15, 25, 16, woodDark);                          // lid seam
    fillRect(p, 9, 10, 10, 26, gold);                              // bands
    fillRect(p, 21, 10, 22, 26, gold);
    fillRect(p, 14, 15, 17, 19, gold);                             // lock
    putPixel(p, 15, 17, edge);
    putPixel(p, 16, 17, edge);
    for (int x = 6; x <= 25; ++x)
        putPixel(p, x, 26, edge);
    // Glints of the gold inside.
    putPixel(p, 26, 7, rgb(255, 255, 210));
    putPixel(p, 25, 8, rgb(255, 255, 210));
    putPixel(p, 27, 8, rgb(255, 255, 210));
    putPixel(p, 26, 9, rgb(255, 255, 210));
    putPixel(p, 5, 11, rgb(255, 250, 190));
}

// Shown for codes that have no image of their own: a mottled grey cell with a
// question mark, plainly not part of the landscape.
void paintUnknown(Picture& p)
{
    for (int y = 0; y < ART_SIDE; ++y)
        for (int x = 0; x < ART_SIDE; ++x) {
            int check = ((x / 8) + (y / 8)) % 2;
            putPixel(p, x, y, check ? rgb(150, 144, 170) : rgb(124, 118, 146));
        }
    const Rgba mark = rgb(255, 236, 90);
    fillRect(p, 11, 6, 20, 8, mark);
    fillRect(p, 19, 8, 22, 14, mark);
    fillRect(p, 10, 8, 13, 11, mark);
    fillRect(p, 15, 14, 21, 16, mark);
    fillRect(p, 15, 16, 18, 20, mark);
    fillRect(p, 15, 23, 18, 26, mark);
}
