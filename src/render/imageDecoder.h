//------------------------------------------------------------------------------
// The image decoder: PNG files to pixels, apart from the graphics library, so
// that the tools read every image exactly as the game does without a window.
// imageDecoderFreeImage.cpp (desktop) or imageDecoderStb.cpp (browser), and
// imageBuffer.cpp for the size rule both share.
//------------------------------------------------------------------------------
#pragma once

#include <cstddef>

// The largest image side the decoder takes. Cell images are 32 pixels a side;
// a larger image is only stretched over a cell, and a header that claims more
// is treated as a missing image rather than trusted with an allocation.
enum { IMAGE_MAX_SIDE = 8192 };

// Bytes of the BGRA buffer for an image of width x height pixels, or 0 when
// a side is below 1 or above IMAGE_MAX_SIDE.
size_t imageBufferBytes(long long width, long long height);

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

// pngHeader.cpp. What a PNG file's first PNG_HEADER_BYTES bytes say: the signature, then the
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
