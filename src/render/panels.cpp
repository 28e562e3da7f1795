// Panels and text: white boxes with a black border three pixels wide, laid
// over the world view, and bitmap text on the panels' shared line grid.
//
// Text line n of a panel at (x, y) starts at x + 30 on the baseline
// y + (n + 1) * lineHeight; a menu panel of n lines is (n + 2) * lineHeight
// high, and the 30 pixels left of its text hold the selection marker.
#include "render/render.h"
#include "shell/shell.h"

#include <GL/freeglut.h>

// The box's corners, counter-clockwise from the lower left, as one primitive.
static void box(GLenum primitive, int x, int y, int w, int h)
{
    glBegin(primitive);
    glVertex2i(x, y);
    glVertex2i(x + w, y);
    glVertex2i(x + w, y + h);
    glVertex2i(x, y + h);
    glEnd();
}

// Leaves the colour black and the line width 3; the editor's pointer arrow
// inherits that width when no cell box was drawn earlier in the frame.
void drawPanel(int x, int y, int w, int h)
{
    glColor3f(1.0f, 1.0f, 1.0f);
    box(GL_QUADS, x, y, w, h);
    glLineWidth(3.0f);
    glColor3f(0.0f, 0.0f, 0.0f);
    box(GL_LINE_LOOP, x, y, w, h);
}

// selected -1 draws no marker. The marker is a black triangle pointing right,
// 10 x 10 pixels, standing on the baseline of line selected.
void drawMenuPanel(int x, int y, int w, int lineCount, int selected)
{
    drawPanel(x, y, w, (lineCount + 2) * game.lineHeight);
    if (selected < 0)
        return;
    int b = y + (selected + 1) * game.lineHeight;
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    glVertex2i(x + 10, b + 10);
    glVertex2i(x + 20, b + 5);
    glVertex2i(x + 10, b);
    glEnd();
}

// The raster position takes the colour current at this call, so the caller
// sets the colour first.
void setTextLine(int x, int y, int n)
{
    glRasterPos2f((float)(x + 30), (float)(y + (n + 1) * game.lineHeight));
}

// Nothing is wrapped or measured: a long text runs on and is cut only at the
// window's edge.
void drawText(void* font, const char* text)
{
    for (const char* c = text; *c; ++c)
        glutBitmapCharacter(font, (unsigned char)*c);
}
