// The committed glyph tables of the browser build are what vale6-font makes
// from the freeglut installed here: regenerated and compared byte for byte.
#include "fontGlyphs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

TEST(FontGlyphs, TheCommittedTablesAreFreeglutsFontsAsTheToolWritesThem)
{
    std::ifstream file(VALE6_SOURCE_DIR "/src/render/fontGlyphs.cpp", std::ios::binary);
    ASSERT_TRUE(file) << "src/render/fontGlyphs.cpp is missing";
    std::stringstream committed;
    committed << file.rdbuf();
    std::string made = fontGlyphsSource();
    ASSERT_FALSE(made.empty()) << "freeglut's fonts do not fit the tables";
    EXPECT_TRUE(made == committed.str())
        << "src/render/fontGlyphs.cpp differs from freeglut's fonts: run build/tools/vale6-font "
           "src/render/fontGlyphs.cpp";
}
