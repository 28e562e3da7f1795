// Bitmap text of the desktop build: GLUT's own fonts, drawn at the raster
// position, which takes its colour when it is set.
#include "render/render.h"

#include <GL/freeglut.h>

void setTextPosition(float x, float y)
{
    glRasterPos2f(x, y);
}

void drawText(int font, const char* text)
{
    void* glutFont = font == TEXT_FONT_9_BY_15 ? GLUT_BITMAP_9_BY_15 : GLUT_BITMAP_8_BY_13;
    for (const char* c = text; *c; ++c)
        glutBitmapCharacter(glutFont, (unsigned char)*c);
}
