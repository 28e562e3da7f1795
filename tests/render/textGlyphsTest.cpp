// The browser build's text (textGlyphs.cpp, built here under the names
// glyphSetTextPosition and glyphDrawText) against GLUT's own bitmap text in
// a real window: every character of both fonts, in the game's colours, must
// light the same pixels in the same colour.
#include "glTestWindow.h"
#include "render/render.h"
#include "testGame.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

void glyphSetTextPosition(float x, float y);
void glyphDrawText(int font, const char* text);

class TextGlyphs : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetGame();
        openTestWindow();
        usePixelProjection();
    }
};

static void* glutFontOf(int font)
{
    return font == TEXT_FONT_9_BY_15 ? GLUT_BITMAP_9_BY_15 : GLUT_BITMAP_8_BY_13;
}

// The text drawn from (x, y) by GLUT, or from the glyph tables, in grey on a
// white block the width of the window, 40 pixels high from blockY.
static std::vector<uint32_t> drawnByGlut(int font, const std::string& text, float grey, int x, int y,
                                         int blockY)
{
    drawReferenceText(0, blockY, 640, 40, x, y, glutFontOf(font), text.c_str(), grey);
    return readRegion(0, blockY, 640, 40);
}

static std::vector<uint32_t> drawnByGlyphs(int font, const std::string& text, float grey, int x, int y,
                                           int blockY)
{
    drawReferenceText(0, blockY, 640, 40, 0, 0, glutFontOf(font), "", grey);
    glColor3f(grey, grey, grey);
    glyphSetTextPosition((float)x, (float)y);
    glyphDrawText(font, text.c_str());
    return readRegion(0, blockY, 640, 40);
}

static int inkedPixels(const std::vector<uint32_t>& block)
{
    int inked = 0;
    for (uint32_t p : block)
        inked += p != 0xFFFFFF;
    return inked;
}

TEST_F(TextGlyphs, EveryCharacterOfBothFontsLightsTheSamePixelsAsGlut)
{
    struct Case {
        int font;
        float grey;
    } cases[] = {{TEXT_FONT_8_BY_13, 0.0f}, {TEXT_FONT_8_BY_13, 0.5f}, {TEXT_FONT_9_BY_15, 0.0f}};
    for (const Case& c : cases) {
        // All 255 characters, 60 to a line that starts near the left edge.
        for (int first = 1; first < 256; first += 60) {
            std::string text;
            for (int k = first; k < first + 60 && k < 256; ++k)
                text += (char)k;
            std::vector<uint32_t> glut = drawnByGlut(c.font, text, c.grey, 3, 200, 190);
            ASSERT_GT(inkedPixels(glut), 0) << "GLUT drew nothing";
            std::vector<uint32_t> glyphs = drawnByGlyphs(c.font, text, c.grey, 3, 200, 190);
            for (size_t k = 0; k < glut.size(); ++k)
                ASSERT_EQ(glut[k], glyphs[k]) << "font " << c.font << ", characters from " << first
                                              << ", pixel (" << k % 640 << ", " << 190 + k / 640 << ")";
        }
    }
}

TEST_F(TextGlyphs, APositionOffTheWindowDrawsNothingAndTextRunningOffItIsCut)
{
    struct Case {
        int x, y, blockY;
        int shows;
    } cases[] = {{-1, 200, 190, 0}, {30, 481, 440, 0}, {600, 200, 190, 1}, {0, 0, 0, 1}, {640, 480, 440, 0},
                 // At the window's top edge, the letters' upper rows cut off.
                 {10, 470, 440, 1}, {10, 475, 440, 1}, {10, 479, 440, 1}, {10, 480, 440, 0}};
    for (const Case& c : cases) {
        const std::string text = "Welcome to Ember Vale !!";
        std::vector<uint32_t> glut = drawnByGlut(TEXT_FONT_8_BY_13, text, 0.0f, c.x, c.y, c.blockY);
        EXPECT_EQ(inkedPixels(glut) > 0, c.shows != 0) << "GLUT from (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(drawnByGlyphs(TEXT_FONT_8_BY_13, text, 0.0f, c.x, c.y, c.blockY), glut)
            << "from (" << c.x << ", " << c.y << ")";
    }
}
