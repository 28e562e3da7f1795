// The world view: 20 x 15 map cells of 32 x 32 pixels filling the window,
// centred on a map cell, tinted by the time of day; the figures standing on
// them; and the editor's two cell boxes.
//
// View cell (i, j), counted from the lower left, covers pixels i*32..(i+1)*32
// across and j*32..(j+1)*32 up, and shows the map cell that viewLeft and
// viewBottom (shell.h) give it: (cx - 10 + i, cy - 7 + j).
#include "render/render.h"
#include "shell/shell.h"
#include "world/world.h"

#include <GL/gl.h>

// Daylight grey level for a clock time, t minutes after midnight:
//   0:00-2:59   0.3            night
//   3:00-6:59   0.3 + 0.7 (t - 180) / 240    dawn, brightening
//   7:00-16:59  1.0            day
//   17:00-19:59 1.0 - 0.7 (t - 1020) / 180   dusk, darkening
//   20:00-23:59 0.3            night
// The constants are single precision, the arithmetic double, the result
// rounded once to float.
float daylightLevel(int hour, int minute)
{
    const double night = 0.3f, swing = 0.7f;
    int t = 60 * hour + minute;
    if (hour >= 7 && hour < 17)
        return 1.0f;
    if (hour < 3 || hour >= 20)
        return 0.3f;
    if (hour < 7)
        return (float)(night + swing * (t - 180) * (1.0 / 240.0));
    return (float)(1.0 - swing * (t - 1020) * (1.0 / 180.0));
}

void setDaylightColour()
{
    float level = daylightLevel(game.hour, game.minute);
    glColor4f(level, level, level, 1.0f);
}

// The cell's quad with the image's (0, 0) at its lower-left corner. Together
// with the loader's top-down copy this draws an image's top row along the
// cell's lower edge.
static void texturedCellQuad(int i, int j, unsigned int texture)
{
    int x0 = i * game.tileWidth, y0 = j * game.tileHeight;
    int x1 = x0 + game.tileWidth, y1 = y0 + game.tileHeight;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(x0, y0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(x1, y0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(x1, y1);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(x0, y1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// Code 0 is a black square. Every other code is drawn with its own image, or
// with the unknown-cell image of slot 0 when it has none (22..255, or an image
// that failed to load), in the colour that is current.
void drawCell(int i, int j, int code)
{
    if (code == 0) {
        int x0 = i * game.tileWidth, y0 = j * game.tileHeight;
        int x1 = x0 + game.tileWidth, y1 = y0 + game.tileHeight;
        glColor3f(0.0f, 0.0f, 0.0f);
        glBegin(GL_QUADS);
        glVertex2i(x0, y0);
        glVertex2i(x1, y0);
        glVertex2i(x1, y1);
        glVertex2i(x0, y1);
        glEnd();
        return;
    }
    int slot = code;
    if (code < 0 || code >= TILE_TEXTURE_SLOTS || game.tileTextures[code] == 0)
        slot = 0;
    texturedCellQuad(i, j, game.tileTextures[slot]);
}

// A one-pixel box in the caller's colour: its left and lower sides on the
// cell's first pixel column and row, its right and top sides one pixel inside
// the cell, on pixel 31. The vertices stand on pixel centres, so that every
// renderer lights exactly those pixels; a line along a pixel boundary may light
// the pixels on either side of it, and the box of column 0 would lose its left
// side off the window.
void drawCellOutline(int i, int j)
{
    float x0 = i * game.tileWidth + 0.5f, y0 = j * game.tileHeight + 0.5f;
    float x1 = x0 + game.tileWidth - 1, y1 = y0 + game.tileHeight - 1;
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

void drawWorldView(int cx, int cy)
{
    int columns = viewColumns();
    int rows = viewRows();
    int left = viewLeft(cx);
    int bottom = viewBottom(cy);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            // Again for every cell: a black cell leaves black behind.
            setDaylightColour();
            drawCell(i, j, getTile(left + i, bottom + j));
        }
    }
    // The editor's cursor: the map cell its last click chose, wherever the
    // view has moved since. Only the column is tested against "none".
    if (game.editCursorX != -1) {
        glColor3f(1.0f, 0.0f, 0.0f);
        drawCellOutline(game.editCursorX - left, game.editCursorY - bottom);
    }
    if (game.pointerCellX != -1 && game.editMode) {
        glColor3f(1.0f, 1.0f, 0.0f);
        drawCellOutline(game.pointerCellX, game.pointerCellY);
    }
}

// A figure over the cell that shows map cell (mapX, mapY) in the view around
// the player, in white so that the daylight never tints it. A figure off the
// view is simply clipped away.
void drawSprite(int mapX, int mapY, unsigned int texture)
{
    int i = mapX - viewLeft(game.playerX);
    int j = mapY - viewBottom(game.playerY);
    glColor3f(1.0f, 1.0f, 1.0f);
    texturedCellQuad(i, j, texture);
}
