// Reads freeglut's font records and writes them out as constant tables.
//
// freeglut keeps each bitmap font as a record of its height, the origin of
// every glyph and one bitmap a character: the first byte is the character's
// width (and advance), then the rows from the bottom up, each row the
// width's bits most significant first, padded to whole bytes. The tables
// keep exactly that layout, so that the browser draws the same pixels as
// glutBitmapCharacter does with glBitmap.
#include "fontGlyphs.h"
#include "render/fontGlyphs.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <sstream>

// freeglut's font record (SFG_Font); fghFontByID, exported by libglut, finds
// it for a public font handle.
struct FreeglutFont {
    const char* name;
    int quantity;
    int height;
    const unsigned char** characters;
    float xorig, yorig;
};
extern "C" FreeglutFont* fghFontByID(void* font);

// False when the font does not fit the tables' layout.
static bool writeFont(std::ostringstream& out, const char* table, void* handle)
{
    const FreeglutFont* font = fghFontByID(handle);
    if (!font || font->xorig != (int)font->xorig || font->yorig != (int)font->yorig)
        return false;
    int rows = font->height;
    out << "// " << font->name << "\n";
    out << "const GlyphFont " << table << " = {\n";
    out << "    " << rows << ", " << (int)font->xorig << ", " << (int)font->yorig << ",\n";
    out << "    {\n";
    for (int c = 0; c < 256; ++c) {
        const unsigned char* glyph = c < font->quantity ? font->characters[c] : nullptr;
        if (!glyph) {
            out << "        {0},\n";
            continue;
        }
        int width = glyph[0];
        int bytes = 1 + rows * ((width + 7) / 8);
        if (bytes > GLYPH_MAX_BYTES)
            return false;
        out << "        {";
        for (int k = 0; k < bytes; ++k) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", glyph[k]);
            out << (k ? ", " : "") << hex;
        }
        out << "},\n";
    }
    out << "    },\n};\n";
    return true;
}

std::string fontGlyphsSource()
{
    std::ostringstream out;
    out << "// The glyphs of GLUT's bitmap fonts 8 by 13 and 9 by 15, made by vale6-font\n"
           "// (tools/font) from freeglut's own font data. Do not edit: regenerate.\n"
           "#include \"render/fontGlyphs.h\"\n\n";
    bool fits = writeFont(out, "font8By13", GLUT_BITMAP_8_BY_13);
    out << "\n";
    fits = writeFont(out, "font9By15", GLUT_BITMAP_9_BY_15) && fits;
    return fits ? out.str() : std::string();
}
