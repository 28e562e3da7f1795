// A real window for drawing tests: a 640 x 480 GLUT window on the test's
// virtual X server, with the drawing state the game sets at start-up, and
// helpers to read its pixels back, draw reference text and write small PNGs.
#pragma once

#include "frameCounter.h"

#include <cstdint>
#include <string>
#include <vector>

// Opens the window once per process (later calls only make its context
// current again), initialises the image library, and sets the blending and
// clear colour of start-up.
//
// From then on the frame counter (frameCounter.h) holds the frames back: a
// frame that onDisplay finishes stays in the back buffer, where the readers
// below find it, and framesShown() counts it.
void openTestWindow();

// The projection every frame sets: x 0..640, y 0..480, origin lower left.
void usePixelProjection();

// One pixel as 0xRRGGBB, window coordinates with y counted up from the bottom.
uint32_t readPixel(int x, int y);

// A block of pixels, row 0 at the bottom, each 0xRRGGBB.
std::vector<uint32_t> readRegion(int x, int y, int w, int h);

// The text as a frame draws it: a field of w x h at (fieldX, fieldY) in the
// colour `field` (0xRRGGBB, white unless given), then the text in the colour
// (grey, grey, grey) from raster position (x, y). font is a GLUT bitmap font.
void drawReferenceText(int fieldX, int fieldY, int w, int h, int x, int y, void* font,
                       const char* text, float grey, uint32_t field = 0xFFFFFF);

// Channels of a 0xRRGGBB pixel, and whether two pixels differ by at most
// `slack` in every channel.
inline int redOf(uint32_t p) { return (int)(p >> 16) & 0xFF; }
inline int greenOf(uint32_t p) { return (int)(p >> 8) & 0xFF; }
inline int blueOf(uint32_t p) { return (int)p & 0xFF; }
bool nearColour(uint32_t a, uint32_t b, int slack = 2);

// Writes a PNG with FreeImage from rows of 0xAARRGGBB pixels, top row first.
// bitsPerPixel is 24 (alpha dropped) or 32. Returns false if it failed.
bool writeTestPng(const std::string& path, int w, int h, const std::vector<uint32_t>& argbTopDown,
                  int bitsPerPixel = 32);

// A w x h image of one colour, for writeTestPng.
std::vector<uint32_t> solidImage(int w, int h, uint32_t argb);

// A cell image of one opaque colour (0xRRGGBB), written as folder/name and
// loaded through the game's texture loader; 0 (and a failure) if it fails.
unsigned int solidTexture(const std::string& folder, const char* name, uint32_t rgb);

// Folders and files for tests: testFolder, readBytes, writeBytes of testGame.h.
