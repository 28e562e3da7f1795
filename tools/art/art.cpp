// The table of the game's images, and writing them for the loader.
#include "art.h"

#include "shell/shell.h"
#include "world/world.h"

// The file names come from the game's own lists of its images.
static const ArtImage artRows[] = {
    {imageFileName(singleImagePaths[IMAGE_BALLOON]), paintBalloon, 1},
    {imageFileName(singleImagePaths[IMAGE_CLOCK_BACK]), paintClockBack, 0},
    {imageFileName(singleImagePaths[IMAGE_PLAYER]), paintPlayer, 1},
    {tileImageFile(TILE_UNKNOWN), paintUnknown, 0},
    {tileImageFile(TILE_WATER), paintWater, 0},
    {tileImageFile(TILE_SHORE_R), paintShoreR, 0},
    {tileImageFile(TILE_SHORE_L), paintShoreL, 0},
    {tileImageFile(TILE_SHORE_T), paintShoreT, 0},
    {tileImageFile(TILE_SHORE_B), paintShoreB, 0},
    {tileImageFile(TILE_SHORE_TR), paintShoreTR, 0},
    {tileImageFile(TILE_SHORE_TL), paintShoreTL, 0},
    {tileImageFile(TILE_SHORE_BR), paintShoreBR, 0},
    {tileImageFile(TILE_SHORE_BL), paintShoreBL, 0},
    {tileImageFile(TILE_MOUNTAINS), paintMountains, 0},
    {tileImageFile(TILE_FOREST), paintForest, 0},
    {tileImageFile(TILE_PLAIN1), paintPlain1, 0},
    {tileImageFile(TILE_PLAIN2), paintPlain2, 0},
    {tileImageFile(TILE_TOWN), paintTown, 0},
    {tileImageFile(TILE_CASTLE), paintCastle, 0},
    {tileImageFile(TILE_TREASURE), paintTreasure, 0},
    {tileImageFile(TILE_DRAGON_BLUE), paintDragonBlue, 1},
    {tileImageFile(TILE_DRAGON_GREEN), paintDragonGreen, 1},
    {tileImageFile(TILE_SLIME_GREEN), paintSlimeGreen, 1},
    {tileImageFile(TILE_SLIME_RED), paintSlimeRed, 1},
    {tileImageFile(TILE_SLIME_BLUE), paintSlimeBlue, 1},
};
// A new cell kind needs its painter here, in code order.
static_assert(sizeof artRows / sizeof artRows[0] == ART_IMAGE_COUNT,
              "one row for every image the game loads: paint the new cell kind");
// Binding a reference to the whole array keeps its length in the type, so a range-for over
// artImages works in other sources while artRows stays private to this one.
const ArtImage (&artImages)[ART_IMAGE_COUNT] = artRows;

Picture paintArtImage(const ArtImage& image)
{
    // The canvas starts opaque black. Ground painters cover it completely; figure painters replace
    // it with a fully transparent picture before they draw.
    Picture p = makePicture(ART_SIDE, ART_SIDE, Rgba{0, 0, 0, 255});
    image.paint(p);
    return p;
}

std::string writeAllArt(const std::string& folder)
{
    for (const ArtImage& image : artImages) {
        std::string path = folder + "/" + image.file;
        // The picture is handed over upright, so turning it for the loader is left to
        // writeGameImage. An empty answer means it was written.
        std::string why = writeGameImage(paintArtImage(image), path);
        if (!why.empty())
            return path + ": " + why;
    }
    return "";
}

// Ground cells are tinted by daylight in the game, figures are not; the night
// half shows both as they will look at 0.3.
Picture artPreviewSheet()
{
    const int scale = 4, cell = ART_SIDE * scale, gap = 8, perRow = 9;
    // Rounds up, so a partly filled last row still gets its space: 25 images at 9 a row give (25 +
    // 8) / 9 = 3 rows.
    const int rows = (ART_IMAGE_COUNT + perRow - 1) / perRow;
    const int half = rows * (cell + gap) + gap;
    Picture sheet = makePicture(perRow * (cell + gap) + gap, 2 * half, Rgba{40, 40, 48, 255});
    // The single images come first in the table, so a tile's row is its code plus
    // SINGLE_IMAGE_COUNT.
    const ArtImage& plain = artImages[SINGLE_IMAGE_COUNT + TILE_PLAIN1];
    for (int night = 0; night < 2; ++night)
        for (int k = 0; k < ART_IMAGE_COUNT; ++k) {
            Picture ground = paintArtImage(artImages[k].figure ? plain : artImages[k]);
            // Only the ground is tinted, and before the figure is laid on it; tinting afterwards
            // would darken the figure too.
            if (night)
                tintPicture(ground, 0.3);
            // With 32-pixel images a step is 128 + 8 = 136, so image 10, in column 1 of row 1,
            // goes to (144, 144) by day and 416 lower by night.
            int x = gap + (k % perRow) * (cell + gap), y = night * half + gap + (k / perRow) * (cell + gap);
            blitPicture(sheet, ground, x, y, scale);
            if (artImages[k].figure)
                blitPicture(sheet, paintArtImage(artImages[k]), x, y, scale);
        }
    return sheet;
}
