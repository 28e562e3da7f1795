// PNG files assembled byte by byte for the tests: every colour type and bit
// depth the format has, the interlaced layout, and headers that claim sizes
// the data does not hold. An image library would only write what it likes.
// Plain C++ and zlib, no test framework: the fuzz seed maker uses it too.
#pragma once

#include <cstdint>
#include <vector>

struct PngShape {
    int width, height;
    int depth;        // bits per sample: 1, 2, 4, 8 or 16 as the colour type allows
    int colourType;   // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int interlaced;   // 1 for Adam7
};

// A complete PNG of that shape with a pattern over the whole range of each
// sample (palette images: 6 entries, the first three with alpha; 8-bit grey:
// level 7 transparent). A declared width or height other than 0 goes into
// the header in place of the real one, the pixels staying those of the shape.
std::vector<uint8_t> makeTestPng(const PngShape& shape, uint32_t declaredWidth = 0,
                                 uint32_t declaredHeight = 0);

// A well-formed 8-bit RGBA file whose header claims width x height, with the
// pixels of one: every checksum right, the data far too short.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height);
