// The texture loader: one PNG file becomes one texture of the window's
// graphics context. It runs only at start-up, 25 times.
//
// decodeImage does the image library's half (file to top-down BGRA pixels),
// loadTexture the graphics half (pixels to a texture object). A file that
// cannot be turned into pixels, for whatever reason, is a missing image: one
// console line and texture 0, and start-up goes on.
#include "render/render.h"
#include "shell/shell.h"
#include "world/world.h"

#include <FreeImage.h>
#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

size_t imageBufferBytes(long long width, long long height)
{
    if (width < 1 || height < 1 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE)
        return 0;
    // Both sides are at most 2^13, so the size needs at most 28 bits: no
    // overflow, and every count fits the graphics library's int arguments.
    return (size_t)width * (size_t)height * 4u;
}

// Brings any image the PNG reader can hand back to 8 bits per channel, 32 bits
// per pixel. Images of 16 bits per channel (colour, colour with alpha, grey)
// keep the upper byte of every channel. Consumes dib; null when no conversion
// exists.
static FIBITMAP* toBgra32(FIBITMAP* dib)
{
    FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (type == FIT_UINT16) {
        FIBITMAP* grey = FreeImage_ConvertTo8Bits(dib);
        FreeImage_Unload(dib);
        if (!grey)
            return nullptr;
        dib = grey;
        type = FreeImage_GetImageType(dib);
    }
    if (type == FIT_BITMAP && FreeImage_GetBPP(dib) == 32)
        return dib;
    FIBITMAP* converted = nullptr;
    if (type == FIT_BITMAP || type == FIT_RGB16 || type == FIT_RGBA16)
        converted = FreeImage_ConvertTo32Bits(dib);
    FreeImage_Unload(dib);
    return converted;
}

// The image library reads through these from a file the loader opened
// itself, once it knew the file to be a regular one.
static unsigned DLL_CALLCONV readFromFile(void* buffer, unsigned size, unsigned count, fi_handle file)
{
    return (unsigned)std::fread(buffer, size, count, (std::FILE*)file);
}

static unsigned DLL_CALLCONV writeToNothing(void*, unsigned, unsigned, fi_handle)
{
    return 0;
}

static int DLL_CALLCONV seekInFile(fi_handle file, long offset, int origin)
{
    return std::fseek((std::FILE*)file, offset, origin);
}

static long DLL_CALLCONV tellInFile(fi_handle file)
{
    return std::ftell((std::FILE*)file);
}

static FreeImageIO fileReader = {readFromFile, writeToNothing, seekInFile, tellInFile};

// Decodes the PNG from the start of file, with the image library's flags.
static FIBITMAP* loadPng(std::FILE* file, int flags)
{
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return nullptr;
    return FreeImage_LoadFromHandle(FIF_PNG, &fileReader, (fi_handle)file, flags);
}

static unsigned char* decodeOpenImage(std::FILE* file, int* width, int* height)
{
    // The header alone first: an image whose pixels could not be held is
    // turned down before the reader tries to allocate them.
    FIBITMAP* header = loadPng(file, FIF_LOAD_NOPIXELS);
    if (!header)
        return nullptr;
    size_t bytes = imageBufferBytes(FreeImage_GetWidth(header), FreeImage_GetHeight(header));
    FreeImage_Unload(header);
    if (bytes == 0)
        return nullptr;

    FIBITMAP* dib = loadPng(file, 0);
    if (!dib)
        return nullptr;
    dib = toBgra32(dib);
    if (!dib)
        return nullptr;
    int w = (int)FreeImage_GetWidth(dib);
    int h = (int)FreeImage_GetHeight(dib);
    bytes = imageBufferBytes(w, h);
    unsigned char* pixels = bytes ? (unsigned char*)std::calloc(bytes, 1) : nullptr;
    if (!pixels) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    // Top-down: the buffer's first row is the file's top row, which the
    // upload puts at t = 0, the lower edge of every drawn quad.
    FreeImage_ConvertToRawBits(pixels, dib, w * 4, 32, 0xFF0000, 0x00FF00, 0x0000FF, TRUE);
    FreeImage_Unload(dib);
    *width = w;
    *height = h;
    return pixels;
}

unsigned char* decodeImage(const char* path, int* width, int* height)
{
    // Only a regular file is read: a FIFO, a device, a socket or a broken
    // link in the images' place is a missing image, and never blocks.
    int fd = openRegularFile(path);
    if (fd < 0)
        return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return nullptr;
    }
    unsigned char* pixels = decodeOpenImage(file, width, height);
    std::fclose(file);
    return pixels;
}

unsigned char* decodeImageBytes(const void* bytes, size_t size, int* width, int* height)
{
    std::FILE* file = fmemopen(const_cast<void*>(bytes), size, "rb");
    if (!file)
        return nullptr;
    unsigned char* pixels = decodeOpenImage(file, width, height);
    std::fclose(file);
    return pixels;
}

static unsigned int missingImage(const char* path)
{
    std::printf("Texture %s is missing.\n", path);
    // Seen at once even when the console is a pipe.
    std::fflush(stdout);
    return 0;
}

unsigned int loadTexture(const char* path)
{
    int width = 0, height = 0;
    unsigned char* pixels = decodeImage(path, &width, &height);
    if (!pixels)
        return missingImage(path);

    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    // Modulate is what lets the daylight colour tint every map cell.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    std::free(pixels);
    // An image the graphics library would not take (too large for it, out of
    // memory) would otherwise be a texture without pixels under a valid name.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return missingImage(path);
    }
    return texture;
}

void registerTileTexture(const char* path)
{
    // The table has 30 slots; start-up registers 22.
    if (game.tileTypeCount >= TILE_TEXTURE_SLOTS)
        return;
    game.tileTextures[game.tileTypeCount] = loadTexture(path);
    game.tileTypeCount += 1;
}
