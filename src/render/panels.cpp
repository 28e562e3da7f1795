// Panels and text: white boxes with a black border three pixels wide, laid
// over the world view, and bitmap text on the panels' shared line grid.
//
// Text line n of a panel at (x, y) starts at x + 30 on the baseline
// y + (n + 1) * lineHeight; a menu panel of n lines is (n + 2) * lineHeight
// high, and the 30 pixels left of its text hold the selection marker.
#include "render/render.h"
#include "shell/shell.h"

#include <GL/gl.h>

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

// The black border is the 3-pixel-wide line loop through the box's corners,
// drawn as the four bars of pixels such a line lights: each side covers its
// own line of pixels and the two on its outer side, and the sides along x
// end where the box ends. As bars it looks the same on every renderer, also
// on those that draw no line wider than one pixel (WebGL).
static void border(int x, int y, int w, int h)
{
    glBegin(GL_QUADS);
    const int bars[4][4] = {
        {x, y - 2, w, 3},          // bottom
        {x, y + h - 2, w, 3},      // top
        {x - 2, y, 3, h},          // left
        {x + w - 2, y, 3, h},      // right
    };
    for (const auto& bar : bars) {
        glVertex2i(bar[0], bar[1]);
        glVertex2i(bar[0] + bar[2], bar[1]);
        glVertex2i(bar[0] + bar[2], bar[1] + bar[3]);
        glVertex2i(bar[0], bar[1] + bar[3]);
    }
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
    border(x, y, w, h);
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

void setTextLine(int x, int y, int n)
{
    setTextPosition((float)(x + 30), (float)(y + (n + 1) * game.lineHeight));
}
