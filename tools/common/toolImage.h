//------------------------------------------------------------------------------
// Pictures for the tools: a plain RGBA pixel grid, and its PNG files.
//
// A Picture is held upright, as a person looks at it: row 0 is the top row.
// The game's loader puts a file's top row along the lower edge of a cell, so
// an image meant for the game is written upside down (writeGameImage); one
// meant for people (previews, overviews) is written as it is (writePicture).
//------------------------------------------------------------------------------
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r, g, b, a;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;   // width * height, row 0 at the top
};

Picture makePicture(int width, int height, Rgba fill);

// Pixel access; places off the picture read as transparent black and are
// never written.
Rgba pixelOf(const Picture& p, int x, int y);
void putPixel(Picture& p, int x, int y, Rgba c);

// Draws src over dst with its top-left corner at (x, y), blending by the
// source's alpha, each source pixel scale x scale pixels large.
void blitPicture(Picture& dst, const Picture& src, int x, int y, int scale = 1);

// Multiplies the colour channels by level (the game's daylight tint).
void tintPicture(Picture& p, double level);

// The picture as the bytes of a 32-bit PNG file, upright; empty when it
// cannot be encoded (a picture without pixels).
std::vector<unsigned char> pngBytes(const Picture& p);

// Writes the picture as a 32-bit PNG, upright, through the game's safe
// replacement of a file: returns "" once the file is on disk, else the
// reason, and then the file at path is as it was.
std::string writePicture(const Picture& p, const std::string& path);

// Writes the picture turned top to bottom, so that the game, which draws a
// file's top row at a cell's lower edge, shows it upright. As writePicture.
std::string writeGameImage(const Picture& p, const std::string& path);

// Reads an image as the game's loader does, through its decoder, so that a
// tool takes exactly the files the game takes: row 0 of the result is the
// file's top row. Returns "" or why the file is no image for the game (no
// regular file, too large, not a PNG the game loads).
std::string readGameImage(const std::string& path, Picture& out);

// The same, true when the image was read.
bool readImageFile(const std::string& path, Picture& out);

// Turns a picture top to bottom.
Picture flipPicture(const Picture& p);
