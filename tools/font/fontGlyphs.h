// vale6-font: the glyph tables of GLUT's two bitmap fonts, taken from
// freeglut's own font data, as C++ source for the browser build's text.
#pragma once

#include <string>

// The whole generated file src/render/fontGlyphs.cpp, byte for byte; empty
// when a font does not fit the tables (GLYPH_MAX_BYTES, whole origins).
std::string fontGlyphsSource();
