//------------------------------------------------------------------------------
// Presentation: images to textures, the world view with its daylight tint, the
// message log, panels and text, and the composition of every frame.
//
// This header includes no GL or GLUT header, so that the rules can push
// messages without one. Texture names are GL names (unsigned int, 0 = none);
// a font is one of the two TEXT_FONT_ codes below.
//------------------------------------------------------------------------------
#pragma once

#include "render/imageDecoder.h"
#include "render/messageLog.h"

#include <cstddef>

//------------------------------------------------------------------------------
// textureLoader.cpp
//------------------------------------------------------------------------------

// Turns one PNG file into a texture of the current graphics context and
// returns its name, or prints "Texture %s is missing.\n" and returns 0.
unsigned int loadTexture(const char* path);

// Uploads a decoded image as level 0 of the bound 2D texture, in the form the
// platform's graphics library takes; may reorder the buffer's bytes.
// textureUploadGl.cpp (desktop) or textureUploadWebGl.cpp (browser).
void uploadTexturePixels(unsigned char* bgra, int width, int height);

// Loads the image into slot tileTypeCount of the texture table, 0 included,
// and counts the slot taken. Start-up calls it for the catalogue's codes in order.
void registerTileTexture(const char* path);

//------------------------------------------------------------------------------
// worldView.cpp — the 20 x 15 cells around a centre cell
//------------------------------------------------------------------------------

// The daylight grey level, 0.3 at night to 1.0 by day, for a clock time.
float daylightLevel(int hour, int minute);

// Sets the drawing colour to the daylight level of the game clock.
void setDaylightColour();

void drawCell(int i, int j, int code);
void drawCellOutline(int i, int j);
void drawWorldView(int cx, int cy);
void drawSprite(int mapX, int mapY, unsigned int texture);

//------------------------------------------------------------------------------
// panels.cpp — white boxes with a thick black border, and bitmap text
//------------------------------------------------------------------------------

void drawPanel(int x, int y, int w, int h);
void drawMenuPanel(int x, int y, int w, int lineCount, int selected);
void setTextLine(int x, int y, int n);

//------------------------------------------------------------------------------
// textGlut.cpp (desktop) or textGlyphs.cpp (browser) — bitmap text
//------------------------------------------------------------------------------

// The two fixed-width bitmap fonts: 8 pixels a character for every text but
// the newest message, which has 9.
enum { TEXT_FONT_8_BY_13, TEXT_FONT_9_BY_15 };

// Sets where the next text starts, in window pixels: the left end of its
// baseline. The text takes the colour current at this call, so the caller
// sets the colour first. A position outside the window draws no text at all.
void setTextPosition(float x, float y);

// Draws the text character by character from the text position, which moves
// right by each character's width. Nothing is wrapped, clipped or measured.
void drawText(int font, const char* text);

//------------------------------------------------------------------------------
// frame.cpp
//------------------------------------------------------------------------------

// The drawing state that holds for the whole run, set once after the window
// exists: blending by source alpha and the light green clear colour.
void setFixedDrawingState();

// The display and idle callback: advances the clock and draws one frame.
void onDisplay();

//------------------------------------------------------------------------------
// picture.cpp (desktop) or pictureWeb.cpp (browser) — the fitted picture
//------------------------------------------------------------------------------

// Makes the offscreen frame the fitted picture is drawn into; needs the
// window's graphics context. 0 when the graphics library cannot copy frames
// (the window then stretches the frame, as without the fitted picture).
int makePictureTarget();

// Around every frame, while fittedPicture is on and the target exists: the
// frame is drawn into the target, then shown in the window at the box of
// fitPicture (shell/screen.h) on black. Without them nothing changes.
void beginPicture();
void showPicture();
