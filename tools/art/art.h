//------------------------------------------------------------------------------
// The art generator: every image of the game, drawn as 32 x 32 pixel art
// from fixed seeds, so that the same program always draws the same pictures.
//------------------------------------------------------------------------------
#pragma once

#include "shell/shell.h"
#include "toolImage.h"
#include "world/world.h"

#include <string>

// One image for each single image start-up loads and each catalogued code.
enum { ART_SIDE = CELL_PIXELS, ART_IMAGE_COUNT = SINGLE_IMAGE_COUNT + TILE_CATALOGUE_SIZE };

struct ArtImage {
    const char* file;            // name inside textures/
    void (*paint)(Picture& p);   // draws the image upright onto a blank 32 x 32 picture
    int figure;                  // 1: drawn over the ground, transparent around the figure
};

// Every image the game loads: the single images first, then the tile images
// in code order.
extern const ArtImage (&artImages)[ART_IMAGE_COUNT];

// The image, upright, as the player will see it.
Picture paintArtImage(const ArtImage& image);

// Writes every image into folder, each turned top to bottom for the loader,
// each through the game's safe replacement. Returns "" or, for the first
// image that could not be written, "path: reason"; the images after it are
// not tried, and that file and every one after it are as they were.
std::string writeAllArt(const std::string& folder);

// A sheet of every image upright at scale 4: figures over a plain, the top
// half in daylight and the bottom half under the night tint of 0.3.
Picture artPreviewSheet();

// The icon of the installed game at each size of the desktop's icon theme,
// size x size pixels, upright; writeIcons writes them as vale6-SIZE.png and
// returns "" or "path: reason" for the first that could not be written.
enum { ART_ICON_SIZE_COUNT = 6 };
extern const int artIconSizes[ART_ICON_SIZE_COUNT];
Picture artIcon(int size);
std::string writeIcons(const std::string& folder);

//------------------------------------------------------------------------------
// artCanvas.cpp — drawing on a picture. Coordinates are pixels, y downwards.
//------------------------------------------------------------------------------

Rgba rgb(int r, int g, int b);
Rgba mixColour(Rgba a, Rgba b, double t);   // t = 0 gives a, 1 gives b
Rgba shadeColour(Rgba c, double factor);    // factor > 1 lightens, < 1 darkens

// Repeatable noise in [0, 1): artHash for single pixels, tileNoise smooth
// with a lattice of cell pixels that wraps every 32 pixels, so that tiles
// laid side by side show no seam.
double artHash(int x, int y, int seed);
double tileNoise(double x, double y, int cell, int seed);

void fillRect(Picture& p, int x0, int y0, int x1, int y1, Rgba c);   // inclusive corners
void fillEllipse(Picture& p, double cx, double cy, double rx, double ry, Rgba c);
void fillPolygon(Picture& p, const double* xy, int corners, Rgba c);
void drawLine(Picture& p, int x0, int y0, int x1, int y1, Rgba c);

// Draws a one-pixel rim of colour c on every transparent pixel that touches
// an opaque one: the dark edge that keeps figures readable on any ground.
void outlineFigure(Picture& p, Rgba c);

//------------------------------------------------------------------------------
// artGround.cpp, artFigures.cpp — the painters
//------------------------------------------------------------------------------

void paintUnknown(Picture& p);
void paintWater(Picture& p);
void paintShoreR(Picture& p);
void paintShoreL(Picture& p);
void paintShoreT(Picture& p);
void paintShoreB(Picture& p);
void paintShoreTR(Picture& p);
void paintShoreTL(Picture& p);
void paintShoreBR(Picture& p);
void paintShoreBL(Picture& p);
void paintMountains(Picture& p);
void paintForest(Picture& p);
void paintPlain1(Picture& p);
void paintPlain2(Picture& p);
void paintTown(Picture& p);
void paintCastle(Picture& p);
void paintTreasure(Picture& p);

void paintPlayer(Picture& p);
void paintDragonBlue(Picture& p);
void paintDragonGreen(Picture& p);
void paintSlimeGreen(Picture& p);
void paintSlimeRed(Picture& p);
void paintSlimeBlue(Picture& p);
void paintBalloon(Picture& p);
void paintClockBack(Picture& p);
