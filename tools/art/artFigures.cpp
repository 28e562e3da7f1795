// The figures: the player, the two dragons and the three slimes, each on a
// fully transparent background with a dark rim, so that they stand out on any
// ground; and the two images that are loaded but never drawn.
#include "art.h"

#include <cmath>

static const Rgba CLEAR = {0, 0, 0, 0};
static const Rgba RIM = {28, 22, 34, 255};

//------------------------------------------------------------------------------
// The player: an adventurer in a blue tunic with sword and shield
//------------------------------------------------------------------------------

void paintPlayer(Picture& p)
{
    p = makePicture(ART_SIDE, ART_SIDE, CLEAR);
    const Rgba skin = rgb(252, 206, 160), hair = rgb(132, 76, 32), tunic = rgb(56, 116, 236),
               tunicLit = rgb(110, 160, 255), trousers = rgb(112, 84, 60), boots = rgb(70, 46, 30);
    // Legs and boots.
    fillRect(p, 12, 22, 14, 27, trousers);
    fillRect(p, 17, 22, 19, 27, trousers);
    fillRect(p, 11, 27, 14, 29, boots);
    fillRect(p, 17, 27, 20, 29, boots);
    // Tunic with a belt, arms.
    fillRect(p, 11, 13, 20, 22, tunic);
    fillRect(p, 12, 13, 14, 20, tunicLit);
    fillRect(p, 11, 19, 20, 19, rgb(120, 70, 30));
    putPixel(p, 16, 19, rgb(255, 210, 70));
    fillRect(p, 8, 14, 10, 19, tunic);
    fillRect(p, 21, 14, 23, 19, tunic);
    fillRect(p, 8, 20, 10, 21, skin);
    fillRect(p, 21, 20, 23, 21, skin);
    // Head: face, hair, eyes.
    fillEllipse(p, 16, 8.5, 4.6, 4.8, skin);
    fillRect(p, 11, 3, 20, 5, hair);
    fillRect(p, 11, 5, 12, 8, hair);
    fillRect(p, 20, 5, 20, 8, hair);
    putPixel(p, 14, 8, RIM);
    putPixel(p, 18, 8, RIM);
    putPixel(p, 16, 11, rgb(220, 140, 120));
    // Sword in the right hand (the viewer's right), shield on the left arm.
    fillRect(p, 24, 7, 25, 18, rgb(226, 234, 246));
    putPixel(p, 24, 6, rgb(226, 234, 246));
    fillRect(p, 22, 18, 27, 19, rgb(255, 206, 60));
    fillRect(p, 24, 20, 25, 22, rgb(120, 70, 30));
    fillEllipse(p, 8, 18, 4.2, 5, rgb(255, 206, 60));
    fillEllipse(p, 8, 18, 3.2, 4, rgb(214, 48, 48));
    fillRect(p, 8, 15, 8, 21, rgb(255, 206, 60));
    outlineFigure(p, RIM);
}

//------------------------------------------------------------------------------
// Dragons: one shape in two colourings, facing left
//------------------------------------------------------------------------------

struct DragonColours {
    Rgba body, lit, belly, wing, membrane, eye;
};

static void paintDragon(Picture& p, const DragonColours& c)
{
    p = makePicture(ART_SIDE, ART_SIDE, CLEAR);
    // Wing behind the body: a spar from the shoulder and a webbed membrane.
    double wing[] = {14, 15, 20, 2, 30, 5, 27, 10, 29, 14, 23, 16};
    fillPolygon(p, wing, 6, c.wing);
    double web[] = {17, 14, 20, 5, 27, 7, 25, 11, 26, 14};
    fillPolygon(p, web, 5, c.membrane);
    drawLine(p, 20, 3, 22, 15, c.wing);
    drawLine(p, 28, 6, 24, 15, c.wing);
    // Tail curling to the right and up.
    double tail[] = {20, 20, 27, 22, 30, 19, 31, 15, 29, 16, 27, 20, 20, 25};
    fillPolygon(p, tail, 7, c.body);
    double tip[] = {29, 16, 31, 12, 31.5, 17};
    fillPolygon(p, tip, 3, c.lit);
    // Body, belly, legs.
    fillEllipse(p, 17, 21, 8.5, 6, c.body);
    fillEllipse(p, 15, 23.5, 6, 3.2, c.belly);
    fillRect(p, 11, 25, 13, 29, c.body);
    fillRect(p, 19, 25, 21, 29, c.body);
    fillRect(p, 10, 29, 13, 29, c.lit);
    fillRect(p, 18, 29, 21, 29, c.lit);
    // Neck and head with snout, horns and eye.
    double neck[] = {9, 12, 13, 11, 16, 18, 11, 20};
    fillPolygon(p, neck, 4, c.body);
    fillEllipse(p, 8.5, 10, 5, 4, c.body);
    double snout[] = {1, 10, 6, 8, 7, 14, 2, 13};
    fillPolygon(p, snout, 4, c.body);
    fillEllipse(p, 7.5, 8.5, 2.8, 1.6, c.lit);
    double horn1[] = {9, 7, 11, 2, 12, 7};
    double horn2[] = {11.5, 8, 15, 4, 14, 9};
    fillPolygon(p, horn1, 3, rgb(250, 240, 210));
    fillPolygon(p, horn2, 3, rgb(250, 240, 210));
    putPixel(p, 8, 9, c.eye);
    putPixel(p, 9, 9, c.eye);
    putPixel(p, 2, 11, RIM);   // nostril
    fillRect(p, 2, 13, 6, 13, shadeColour(c.body, 0.6));   // jaw line
    // Back spines along the top of the body.
    for (int x = 14; x <= 22; x += 3)
        putPixel(p, x, 14, c.lit);
    outlineFigure(p, RIM);
}

void paintDragonBlue(Picture& p)
{
    paintDragon(p, DragonColours{rgb(60, 118, 246), rgb(130, 180, 255), rgb(176, 216, 255), rgb(36, 70, 180),
                                 rgb(112, 160, 250), rgb(255, 236, 60)});
}

void paintDragonGreen(Picture& p)
{
    paintDragon(p, DragonColours{rgb(58, 184, 70), rgb(140, 230, 110), rgb(220, 232, 126), rgb(28, 120, 48),
                                 rgb(110, 206, 100), rgb(255, 70, 40)});
}

//------------------------------------------------------------------------------
// Slimes: a wobbling dome with a shine and two eyes
//------------------------------------------------------------------------------

static void paintSlime(Picture& p, Rgba body)
{
    p = makePicture(ART_SIDE, ART_SIDE, CLEAR);
    // The dome: full width at the bottom, rounded at the top, a flat foot.
    for (int y = 9; y <= 28; ++y) {
        double up = (28.5 - (y + 0.5)) / 19.0;   // 0 at the foot, 1 at the crown
        double half = 13.0 * std::pow(1.0 - std::pow(up, 2.2), 0.55);
        for (int x = 0; x < ART_SIDE; ++x) {
            double dx = std::fabs(x + 0.5 - 16.0);
            if (dx > half)
                continue;
            // Lit from the upper left, darker towards the foot.
            double light = 1.1 - 0.35 * (1.0 - up) + 0.12 * ((16.0 - (x + 0.5)) / 13.0);
            putPixel(p, x, y, shadeColour(body, light));
        }
    }
    fillRect(p, 4, 28, 27, 28, shadeColour(body, 0.6));
    fillEllipse(p, 11, 14, 2.6, 1.8, rgb(255, 255, 255));   // shine
    putPixel(p, 14, 12, rgb(255, 255, 255));
    // Eyes: white with a dark pupil looking at the viewer; a small mouth.
    fillEllipse(p, 12, 20, 2.4, 2.8, rgb(255, 255, 255));
    fillEllipse(p, 20, 20, 2.4, 2.8, rgb(255, 255, 255));
    fillRect(p, 12, 20, 13, 22, RIM);
    fillRect(p, 20, 20, 21, 22, RIM);
    fillRect(p, 15, 24, 17, 24, shadeColour(body, 0.45));
    outlineFigure(p, RIM);
}

void paintSlimeGreen(Picture& p) { paintSlime(p, rgb(84, 222, 84)); }
void paintSlimeRed(Picture& p) { paintSlime(p, rgb(240, 72, 62)); }
void paintSlimeBlue(Picture& p) { paintSlime(p, rgb(74, 136, 248)); }

//------------------------------------------------------------------------------
// The two images that are loaded and never drawn
//------------------------------------------------------------------------------

// A speech balloon with three dots, pointing down to the left.
void paintBalloon(Picture& p)
{
    p = makePicture(ART_SIDE, ART_SIDE, CLEAR);
    const Rgba white = rgb(255, 255, 255);
    fillRect(p, 4, 4, 27, 20, white);
    fillRect(p, 3, 6, 28, 18, white);
    double tail[] = {7, 20, 14, 20, 5, 28};
    fillPolygon(p, tail, 3, white);
    for (int x = 9; x <= 21; x += 6)
        fillRect(p, x, 11, x + 1, 12, RIM);
    outlineFigure(p, RIM);
}

// The background of a clock: a dial on a night-blue plate.
void paintClockBack(Picture& p)
{
    p = makePicture(ART_SIDE, ART_SIDE, rgb(40, 52, 120));
    fillRect(p, 1, 1, 30, 30, rgb(64, 80, 160));
    fillEllipse(p, 16, 16, 13, 13, rgb(250, 240, 210));
    fillEllipse(p, 16, 16, 11.5, 11.5, rgb(255, 252, 236));
    for (int k = 0; k < 12; ++k) {
        double a = k * 3.14159265358979323846 / 6;
        putPixel(p, (int)std::floor(16 + 10 * std::sin(a)), (int)std::floor(16 - 10 * std::cos(a)), RIM);
    }
    drawLine(p, 16, 16, 16, 8, RIM);
    drawLine(p, 16, 16, 21, 16, RIM);
}
