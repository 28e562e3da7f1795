// One frame: the world view, the figures, the editor's overlays, the panels
// and their texts, in this order, since nothing is depth-tested and what is
// drawn later covers what was drawn earlier. It is the display and the idle
// callback, so frames follow one another for the whole run. Apart from the
// clock step it only reads the game; it allocates nothing.
#include "render/render.h"
#include "rules/rules.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "world/world.h"

#include <GL/gl.h>

#include <cstdio>

void setFixedDrawingState()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.5f, 1.0f, 0.5f, 1.0f);
}

// The labels of a menu panel at (x, y), from its top line down to line 0;
// labels[n] is the text of line n.
static void drawMenuLabels(int x, int y, const char* const* labels, int count)
{
    for (int n = count - 1; n >= 0; --n) {
        setTextLine(x, y, n);
        drawText(TEXT_FONT_8_BY_13, labels[n]);
    }
}

// The shop's lines take their texts from the shop's own table.
static void drawShopLabels(int x, int y)
{
    for (int n = SHOP_TOP_LINE; n >= 0; --n) {
        setTextLine(x, y, n);
        drawText(TEXT_FONT_8_BY_13, shopLines[n].label);
    }
}

// A fighting slime stands on the first walkable neighbour of the player, tried
// left, right, below, above; with none, it is not drawn though the fight goes on.
static void drawMonster()
{
    static const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : steps) {
        int x = game.playerX + step[0], y = game.playerY + step[1];
        if (isWalkable(getTile(x, y))) {
            drawSprite(x, y, game.tileTextures[game.monsterKind]);
            return;
        }
    }
}

// The editor's pointer: a dark red arrow, tip at the mouse, pointing down and
// to the right, outlined in light grey with the line width left in force.
static void pointerArrow(GLenum primitive)
{
    float px = game.pointerX, py = game.pointerY;
    glBegin(primitive);
    glVertex2f(px, py);
    glVertex2f(px + 10, py - 20);
    glVertex2f(px + 20, py - 10);
    glEnd();
}

static void drawPointerArrow()
{
    glColor3f(0.8f, 0.0f, 0.0f);
    pointerArrow(GL_TRIANGLES);
    glColor3f(0.8f, 0.8f, 0.8f);
    pointerArrow(GL_LINE_LOOP);
}

void onDisplay()
{
    const int W = game.windowWidth, H = game.windowHeight;
    char text[80];

    // A signal that asks the game to end is acted on here, between frames,
    // where ending is as orderly as the quit key.
    endOnRequest();
    beginPicture();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    advanceClock();

    // The picture is always 640 x 480 units; a resized window stretches it.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, W, 0.0, H, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    drawWorldView(game.playerX, game.playerY);
    for (int d = 0; d < DRAGON_COUNT; ++d)
        drawSprite(dragonX(d), dragonY(d), game.tileTextures[dragons[d].image]);
    // monsterKind is 0 in a dragon fight: the dragon's own figure serves. The
    // table is never read beyond its slots.
    if (game.inCombat && game.monsterKind > 0 && game.monsterKind < TILE_TEXTURE_SLOTS)
        drawMonster();
    drawSprite(game.playerX, game.playerY, game.playerTexture);
    if (game.editMode)
        drawPointerArrow();

    // Panels. The status panel reaches 20 pixels above the window, so its top
    // border is never seen; the message panel spans the window's width.
    drawPanel(0, H - 30, 200, 28);
    if (game.inCombat)
        drawMenuPanel(0, H - 180, 150, 2, game.combatChoice);
    else if (game.inTown)
        drawMenuPanel(0, H - 200, 150, 3, game.townChoice);
    // The shop hangs 80 pixels below the window's top and grows down with its
    // table's lines.
    const int shopY = H - 80 - (SHOP_LINE_COUNT + 2) * game.lineHeight;
    if (game.inShop)
        drawMenuPanel(200, shopY, 400, SHOP_LINE_COUNT, game.shopChoice);
    drawMenuPanel(W - 200, H - 100, 200, 4, -1);
    drawMenuPanel(0, 0, W, 3, -1);

    // Texts: each sets its colour before its position, which takes the colour.
    // The hour is shown 1..12, and the suffix turns to PM at hour 11.
    glColor3f(0.0f, 0.0f, 0.0f);
    setTextPosition(10.0f, (float)(H - 20));
    std::snprintf(text, sizeof text, "Day: %d  Time: %2d:%02d %s", game.day, game.hour % 12 + 1,
                  game.minute, game.hour < 11 ? "AM" : "PM");
    drawText(TEXT_FONT_8_BY_13, text);

    if (game.inCombat) {
        glColor3f(0.0f, 0.0f, 0.0f);
        drawMenuLabels(0, H - 180, combatMenuLines, COMBAT_TOP_LINE + 1);
    } else if (game.inTown) {
        glColor3f(0.0f, 0.0f, 0.0f);
        drawMenuLabels(0, H - 200, townMenuLines, TOWN_TOP_LINE + 1);
    }
    if (game.inShop) {
        glColor3f(0.0f, 0.0f, 0.0f);
        drawShopLabels(200, shopY);
    }

    const int statusX = W - 200, statusY = H - 100;
    glColor3f(0.0f, 0.0f, 0.0f);
    setTextLine(statusX, statusY, 3);
    std::snprintf(text, sizeof text, "Gold:  %d", game.gold);
    drawText(TEXT_FONT_8_BY_13, text);
    setTextLine(statusX, statusY, 2);
    std::snprintf(text, sizeof text, "HitP:  %d / %d", game.playerHp, game.playerMaxHp);
    drawText(TEXT_FONT_8_BY_13, text);
    setTextLine(statusX, statusY, 1);
    std::snprintf(text, sizeof text, "Atk:   %d", game.attack);
    drawText(TEXT_FONT_8_BY_13, text);
    setTextLine(statusX, statusY, 0);
    std::snprintf(text, sizeof text, "Def:   %d", game.defense);
    drawText(TEXT_FONT_8_BY_13, text);

    // The log, oldest lowest in grey, the newest on top in black and larger.
    glColor3f(0.5f, 0.5f, 0.5f);
    setTextLine(0, 0, 0);
    drawText(TEXT_FONT_8_BY_13, game.messageLines[2]);
    setTextLine(0, 0, 1);
    drawText(TEXT_FONT_8_BY_13, game.messageLines[1]);
    glColor3f(0.0f, 0.0f, 0.0f);
    setTextLine(0, 0, 2);
    drawText(TEXT_FONT_9_BY_15, game.messageLines[0]);

    if (game.editMode) {
        glColor3f(1.0f, 1.0f, 1.0f);
        setTextPosition(400.0f, 200.0f);
        std::snprintf(text, sizeof text, "(%d, %d)", game.playerX, game.playerY);
        drawText(TEXT_FONT_8_BY_13, text);
    }

    showPicture();
    showFrame();
}
