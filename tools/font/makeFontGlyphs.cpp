// vale6-font FILE: writes the glyph tables of GLUT's two bitmap fonts, as the
// browser build compiles them, to FILE (src/render/fontGlyphs.cpp).
#include "fontGlyphs.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vale6-font FILE\n");
        return 2;
    }
    std::string source = fontGlyphsSource();
    if (source.empty()) {
        std::fprintf(stderr, "vale6-font: freeglut's fonts do not fit the glyph tables\n");
        return 1;
    }
    std::ofstream file(argv[1], std::ios::binary);
    file << source;
    file.close();
    if (!file) {
        std::fprintf(stderr, "vale6-font: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
