// The image decoder of the browser build, where FreeImage does not build:
// stb_image reads the PNG files. It gives the pixels FreeImage gives, 8 bits
// a channel (16-bit channels keep their upper byte), and refuses what
// FreeImage refuses: a file that is not PNG whatever its name, one whose
// header claims a side above IMAGE_MAX_SIDE, and one whose chunks fail their
// checksums, which stb_image alone would not look at.
#include "render/imageDecoder.h"
#include "world/fileBytes.h"
#include "world/world.h"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS IMAGE_MAX_SIDE
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
// Only a part of the library is used, and all of it is static here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <vector>

void startImageDecoder()
{
}

void stopImageDecoder()
{
}

// The whole file, read through a descriptor known to be a regular file.
static bool readWholeFile(int fd, std::vector<unsigned char>* bytes)
{
    unsigned char block[65536];
    for (;;) {
        int error;
        size_t got = readAll(fd, block, sizeof block, &error);
        if (error)
            return false;
        bytes->insert(bytes->end(), block, block + got);
        if (got < sizeof block)
            return true;
    }
}

static uint32_t bigEndian32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// PNG's CRC-32 (the polynomial 0xEDB88320, reflected) over a chunk's type and
// data.
static uint32_t chunkCrc(const unsigned char* bytes, size_t size)
{
    static uint32_t table[256];
    if (!table[1]) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t k = 0; k < size; ++k)
        crc = table[(crc ^ bytes[k]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Whether every critical chunk up to the image's end (the chunks whose type
// starts with an upper-case letter: header, palette, data, end) carries its
// right checksum, as the PNG library under FreeImage demands. Damaged
// ancillary chunks are passed over there too.
static bool criticalChunksIntact(const std::vector<unsigned char>& png)
{
    size_t at = 8;
    while (at + 12 <= png.size()) {
        uint32_t length = bigEndian32(&png[at]);
        if (length > png.size() - at - 12)
            return false;
        const unsigned char* type = &png[at + 4];
        bool critical = !(type[0] & 0x20);
        if (critical && chunkCrc(type, 4 + (size_t)length) != bigEndian32(type + 4 + length))
            return false;
        if (type[0] == 'I' && type[1] == 'E' && type[2] == 'N' && type[3] == 'D')
            return true;
        at += 12 + (size_t)length;
    }
    // Cut short before its end: the data the decoder needs may still be
    // whole, which stb_image decides.
    return true;
}

// FreeImage reads a palette image of one bit a pixel without its alpha
// table (tRNS): both colours come out opaque. stb_image is asked for
// red, green and blue only for such a file.
static bool isOneBitPalette(const std::vector<unsigned char>& png)
{
    PngHeader header;
    return readPngHeader(png.data(), png.size(), &header) && header.bitDepth == 1 && header.colourType == 3;
}

static unsigned char* decodePng(const std::vector<unsigned char>& png, int* width, int* height)
{
    if (png.size() > (size_t)INT32_MAX)
        return nullptr;
    int w = 0, h = 0, channels = 0;
    // The header alone first: an image whose pixels could not be held is
    // turned down before the decoder tries to allocate them.
    if (!stbi_info_from_memory(png.data(), (int)png.size(), &w, &h, &channels))
        return nullptr;
    if (imageBufferBytes(w, h) == 0 || !criticalChunksIntact(png))
        return nullptr;
    int wanted = isOneBitPalette(png) ? 3 : 4;
    unsigned char* decoded = stbi_load_from_memory(png.data(), (int)png.size(), &w, &h, &channels, wanted);
    if (!decoded)
        return nullptr;
    size_t count = (size_t)w * (size_t)h;
    unsigned char* pixels = (unsigned char*)std::malloc(imageBufferBytes(w, h));
    if (pixels) {
        // stb_image's rows are top-down already, in the order red, green,
        // blue (alpha).
        for (size_t k = 0; k < count; ++k) {
            const unsigned char* from = decoded + k * wanted;
            pixels[k * 4] = from[2];
            pixels[k * 4 + 1] = from[1];
            pixels[k * 4 + 2] = from[0];
            pixels[k * 4 + 3] = wanted == 4 ? from[3] : 255;
        }
        *width = w;
        *height = h;
    }
    stbi_image_free(decoded);
    return pixels;
}

unsigned char* decodeImage(const char* path, int* width, int* height)
{
    // Only a regular file is read, as on the desktop.
    int fd = openRegularFile(path);
    if (fd < 0)
        return nullptr;
    std::vector<unsigned char> png;
    bool whole = readWholeFile(fd, &png);
    close(fd);
    if (!whole)
        return nullptr;
    return decodePng(png, width, height);
}

unsigned char* decodeImageBytes(const void* bytes, size_t size, int* width, int* height)
{
    const unsigned char* from = (const unsigned char*)bytes;
    return decodePng(std::vector<unsigned char>(from, from + size), width, height);
}
