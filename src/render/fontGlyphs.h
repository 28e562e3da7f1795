// The glyph tables of GLUT's two bitmap fonts for the browser build, which
// has no bitmap fonts of its own: generated into fontGlyphs.cpp by vale6-font.
#pragma once

// One font as freeglut keeps it. glyphs[c][0] is character c's width in
// pixels, which is also how far it moves the text position; then come its
// height rows from the bottom up, (width + 7) / 8 bytes each, the leftmost
// pixel in the highest bit. The glyph's lower-left pixel lies xorig to the
// left of and yorig below the text position. A width of 0 draws nothing.
// The most bytes a glyph takes: 16 rows of 9 pixels in the larger font.
enum { GLYPH_MAX_BYTES = 1 + 16 * 2 };

struct GlyphFont {
    int height;
    int xorig;
    int yorig;
    unsigned char glyphs[256][GLYPH_MAX_BYTES];
};

extern const GlyphFont font8By13;
extern const GlyphFont font9By15;
