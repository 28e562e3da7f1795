//------------------------------------------------------------------------------
// Presentation: images to textures, the world view with its daylight tint, the
// message log, panels and text, and the composition of every frame.
//
// This header includes no GL or GLUT header, so that the rules can push
// messages without one. Texture names are GL names (unsigned int, 0 = none);
// a font is one of the two TEXT_FONT_ codes below.
//------------------------------------------------------------------------------
#pragma once

#include <cstddef>

//------------------------------------------------------------------------------
// imageDecoderFreeImage.cpp (desktop) or imageDecoderStb.cpp (browser)
//------------------------------------------------------------------------------

// Brings the image library up before the first decodeImage, and down at exit.
void startImageDecoder();
void stopImageDecoder();

// Reads the file as PNG, whatever its name says, and returns its pixels as a
// buffer of width x height x 4 bytes, blue, green, red, alpha, top row first,
// rows without gaps; the caller releases it with std::free. Palette, grey and
// colour images of 8 or 16 bits per channel all come out with 8 bits per
// channel, opaque unless the file has alpha. Returns null, leaving width and
// height alone, when the file cannot be read as an image (a FIFO, a device, a
// socket or a broken link included: only regular files are read), when a
// side exceeds IMAGE_MAX_SIDE, or when the buffer cannot be had. Needs no
// graphics context.
unsigned char* decodeImage(const char* path, int* width, int* height);

// decodeImage for a PNG file's bytes held in memory (an image built into the
// program).
unsigned char* decodeImageBytes(const void* bytes, size_t size, int* width, int* height);

//------------------------------------------------------------------------------
// pngHeader.cpp
//------------------------------------------------------------------------------

// What a PNG file's first PNG_HEADER_BYTES bytes say: the signature, then the
// header chunk with the image's size, bits per channel and colour type
// (3 for a palette).
enum { PNG_HEADER_BYTES = 26 };
struct PngHeader {
    long width, height;    // pixels
    int bitDepth;          // 1, 2, 4, 8 or 16
    int colourType;        // 0 grey, 2 colour, 3 palette, 4 grey and alpha, 6 colour and alpha
};

// Fills header and returns 1 when bytes start as a PNG file does; 0 for
// anything else, a file shorter than the header included.
int readPngHeader(const unsigned char* bytes, size_t size, PngHeader* header);

//------------------------------------------------------------------------------
// textureLoader.cpp
//------------------------------------------------------------------------------

// Turns one PNG file into a texture of the current graphics context and
// returns its name, or prints "Texture %s is missing.\n" and returns 0.
unsigned int loadTexture(const char* path);

// The largest image side the loader takes. Cell images are 32 pixels a side;
// a larger image is only stretched over a cell, and a header that claims more
// is treated as a missing image rather than trusted with an allocation.
enum { IMAGE_MAX_SIDE = 8192 };

// Bytes of the BGRA buffer for an image of width x height pixels, or 0 when
// a side is below 1 or above IMAGE_MAX_SIDE.
size_t imageBufferBytes(long long width, long long height);

// Uploads a decoded image as level 0 of the bound 2D texture, in the form the
// platform's graphics library takes; may reorder the buffer's bytes.
// textureUploadGl.cpp (desktop) or textureUploadWebGl.cpp (browser).
void uploadTexturePixels(unsigned char* bgra, int width, int height);

// Loads the image into slot tileTypeCount of the texture table, 0 included,
// and counts the slot taken. Start-up calls it for codes 0..21 in order.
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
// messageLog.cpp — the three newest messages, line 0 the newest
//------------------------------------------------------------------------------

void pushMessage(const char* text);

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
