// The table of the game's images, and writing them for the loader.
#include "art.h"

const ArtImage artImages[ART_IMAGE_COUNT] = {
    {"text_balloon.png", paintBalloon, 1},
    {"timeback.png", paintClockBack, 0},
    {"char1.png", paintPlayer, 1},
    {"tileunkn.png", paintUnknown, 0},
    {"water1.png", paintWater, 0},
    {"shore-r.png", paintShoreR, 0},
    {"shore-l.png", paintShoreL, 0},
    {"shore-t.png", paintShoreT, 0},
    {"shore-b.png", paintShoreB, 0},
    {"shore-tr.png", paintShoreTR, 0},
    {"shore-tl.png", paintShoreTL, 0},
    {"shore-br.png", paintShoreBR, 0},
    {"shore-bl.png", paintShoreBL, 0},
    {"mtns1.png", paintMountains, 0},
    {"forest1.png", paintForest, 0},
    {"plain1.png", paintPlain1, 0},
    {"plain2.png", paintPlain2, 0},
    {"town1.png", paintTown, 0},
    {"castle.png", paintCastle, 0},
    {"treasure.png", paintTreasure, 0},
    {"dragonblue.png", paintDragonBlue, 1},
    {"dragongreen.png", paintDragonGreen, 1},
    {"slimeg.png", paintSlimeGreen, 1},
    {"slimer.png", paintSlimeRed, 1},
    {"slimeb.png", paintSlimeBlue, 1},
};

Picture paintArtImage(const ArtImage& image)
{
    Picture p = makePicture(ART_SIDE, ART_SIDE, Rgba{0, 0, 0, 255});
    image.paint(p);
    return p;
}

int writeAllArt(const std::string& folder)
{
    int failed = 0;
    for (const ArtImage& image : artImages)
        if (!writeGameImage(paintArtImage(image), folder + "/" + image.file))
            ++failed;
    return failed;
}

// Ground cells are tinted by daylight in the game, figures are not; the night
// half shows both as they will look at 0.3.
Picture artPreviewSheet()
{
    const int scale = 4, cell = ART_SIDE * scale, gap = 8, perRow = 9;
    const int rows = (ART_IMAGE_COUNT + perRow - 1) / perRow;
    const int half = rows * (cell + gap) + gap;
    Picture sheet = makePicture(perRow * (cell + gap) + gap, 2 * half, Rgba{40, 40, 48, 255});
    const ArtImage& plain = artImages[15];
    for (int night = 0; night < 2; ++night)
        for (int k = 0; k < ART_IMAGE_COUNT; ++k) {
            Picture ground = paintArtImage(artImages[k].figure ? plain : artImages[k]);
            if (night)
                tintPicture(ground, 0.3);
            int x = gap + (k % perRow) * (cell + gap), y = night * half + gap + (k / perRow) * (cell + gap);
            blitPicture(sheet, ground, x, y, scale);
            if (artImages[k].figure)
                blitPicture(sheet, paintArtImage(artImages[k]), x, y, scale);
        }
    return sheet;
}
