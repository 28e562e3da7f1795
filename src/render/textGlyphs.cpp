// Bitmap text of the browser build, which has neither raster positions nor
// bitmaps: every character is drawn from freeglut's glyph tables as one
// filled quad for each horizontal run of its set pixels. The pixels are the
// ones glBitmap lights for glutBitmapCharacter: the glyph's lower-left pixel
// at (floor(x - xorig), floor(y - yorig)), rows from the bottom up.
#include "render/fontGlyphs.h"
#include "render/render.h"
#include "shell/shell.h"

#include <GL/gl.h>

#include <cmath>

static float textX, textY;   // window pixels
static int textShown;        // 0 once the position fell outside the window

// A raster position outside the window is invalid, and an invalid one draws
// nothing, whatever the text. The colour is the one current when the text
// is drawn; the game never changes it between position and text.
void setTextPosition(float x, float y)
{
    textX = x;
    textY = y;
    textShown = x >= 0 && x <= game.windowWidth && y >= 0 && y <= game.windowHeight;
}

// The runs of set pixels of one glyph row, as quads one pixel high.
static void glyphRow(const unsigned char* row, int width, int left, int bottom)
{
    int x = 0;
    while (x < width) {
        if (!(row[x / 8] & (0x80 >> (x % 8)))) {
            ++x;
            continue;
        }
        int start = x;
        while (x < width && (row[x / 8] & (0x80 >> (x % 8))))
            ++x;
        glVertex2i(left + start, bottom);
        glVertex2i(left + x, bottom);
        glVertex2i(left + x, bottom + 1);
        glVertex2i(left + start, bottom + 1);
    }
}

void drawText(int font, const char* text)
{
    const GlyphFont& f = font == TEXT_FONT_9_BY_15 ? font9By15 : font8By13;
    if (!textShown)
        return;
    // One primitive for the whole text, all in one colour.
    glBegin(GL_QUADS);
    for (const char* c = text; *c; ++c) {
        const unsigned char* glyph = f.glyphs[(unsigned char)*c];
        int width = glyph[0], rowBytes = (width + 7) / 8;
        int left = (int)std::floor(textX - f.xorig), bottom = (int)std::floor(textY - f.yorig);
        for (int r = 0; r < f.height; ++r)
            glyphRow(glyph + 1 + r * rowBytes, width, left, bottom + r);
        textX += width;
    }
    glEnd();
}
