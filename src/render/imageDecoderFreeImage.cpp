// The image decoder of the desktop build: FreeImage reads the PNG files.
// The browser build has its own decoder beside this one (imageDecoderStb.cpp),
// which gives the same pixels and refuses the same files.
#include "render/imageDecoder.h"
#include "world/world.h"

#include <FreeImage.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

void startImageDecoder()
{
    FreeImage_Initialise(FALSE);
}

void stopImageDecoder()
{
    FreeImage_DeInitialise();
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
