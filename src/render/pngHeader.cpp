// The PNG signature and the header chunk that follows it, read from a file's
// first bytes: enough to turn down a file that is no PNG, or an image of the
// wrong size, before anything is decoded.
#include "render/imageDecoder.h"

#include <cstring>

int readPngHeader(const unsigned char* bytes, size_t size, PngHeader* header)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < PNG_HEADER_BYTES || std::memcmp(bytes, signature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return 0;
    auto word = [&](int at) {
        return (long)bytes[at] << 24 | (long)bytes[at + 1] << 16 | (long)bytes[at + 2] << 8 | (long)bytes[at + 3];
    };
    header->width = word(16);
    header->height = word(20);
    header->bitDepth = bytes[24];
    header->colourType = bytes[25];
    return 1;
}
