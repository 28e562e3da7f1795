// Pictures and their PNG files, through FreeImage.
#include "toolImage.h"

#include "toolFiles.h"

#include "render/imageDecoder.h"

#include <FreeImage.h>
#include <algorithm>
#include <cstdlib>

// Keeps pictures as rows of straight-alpha RGBA, top row first, draws on them, and carries them to
// and from image files. Writing runs from pngBytes through writePicture to the safe file
// replacement, with game images flipped beforehand; reading checks the file, decodes it and
// reorders the channels. Both directions start FreeImage first, once per process. Failures travel
// as a reason text, or as empty bytes from pngBytes.
static void startImageLibrary()
{
    static int started = 0;
    if (!started) {
        FreeImage_Initialise(FALSE);
        started = 1;
    }
}

Picture makePicture(int width, int height, Rgba fill)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign((size_t)width * height, fill);
    return p;
}

Rgba pixelOf(const Picture& p, int x, int y)
{
    // Outside the picture reads as clear, so callers may probe neighbours past the border without
    // a check of their own.
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return Rgba{0, 0, 0, 0};
    return p.pixels[(size_t)y * p.width + x];
}

void putPixel(Picture& p, int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return;
    p.pixels[(size_t)y * p.width + x] = c;
}

// Source-over blending with straight (not premultiplied) alpha, as the game's
// GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA blend does over an opaque frame.
static Rgba blend(Rgba under, Rgba over)
{
    if (over.a == 255)
        return over;
    if (over.a == 0)
        return under;
    // Adding 127 before dividing by 255 rounds to the nearest value: 200 at alpha 128 over 100
    // gives (25600 + 12700 + 127) / 255 = 150.
    int a = over.a;
    Rgba out;
    out.r = (uint8_t)((over.r * a + under.r * (255 - a) + 127) / 255);
    out.g = (uint8_t)((over.g * a + under.g * (255 - a) + 127) / 255);
    out.b = (uint8_t)((over.b * a + under.b * (255 - a) + 127) / 255);
    out.a = (uint8_t)std::max<int>(under.a, a);
    return out;
}

void blitPicture(Picture& dst, const Picture& src, int x, int y, int scale)
{
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx) {
            Rgba c = pixelOf(src, sx, sy);
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    // Each source pixel becomes a square of scale by scale: at x = 10 and scale 3,
                    // source column 2 fills columns 16 to 18. Parts beyond dst are dropped by
                    // putPixel, so x and y may be negative.
                    int px = x + sx * scale + dx, py = y + sy * scale + dy;
                    putPixel(dst, px, py, blend(pixelOf(dst, px, py), c));
                }
        }
}

void tintPicture(Picture& p, double level)
{
    for (Rgba& c : p.pixels) {
        // Adding 0.5 rounds, so 255 at level 0.5 becomes 128. The level must stay within 0 to 1,
        // or the result may not fit the byte. Alpha is left alone.
        c.r = (uint8_t)(c.r * level + 0.5);
        c.g = (uint8_t)(c.g * level + 0.5);
        c.b = (uint8_t)(c.b * level + 0.5);
    }
}

Picture flipPicture(const Picture& p)
{
    // The copy only supplies the size; the loop overwrites every row, row 0 landing in the last.
    Picture out = p;
    for (int y = 0; y < p.height; ++y)
        std::copy(p.pixels.begin() + (size_t)y * p.width, p.pixels.begin() + (size_t)(y + 1) * p.width,
                  out.pixels.begin() + (size_t)(p.height - 1 - y) * p.width);
    return out;
}

// FreeImage keeps its scan lines bottom-up: scan line 0 is the image's bottom
// row as a viewer shows it, and so the last row of the file. The PNG is made
// in memory, so that the file is written in one safe replacement.
std::vector<unsigned char> pngBytes(const Picture& p)
{
    std::vector<unsigned char> bytes;
    if (p.width <= 0 || p.height <= 0)
        return bytes;
    startImageLibrary();
    FIBITMAP* dib = FreeImage_Allocate(p.width, p.height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                       FI_RGBA_BLUE_MASK);
    if (!dib)
        return bytes;
    for (int y = 0; y < p.height; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            Rgba c = p.pixels[(size_t)y * p.width + x];
            // The FI_RGBA constants give each channel's place in FreeImage's own byte order, which
            // differs between platforms.
            line[x * 4 + FI_RGBA_RED] = c.r;
            line[x * 4 + FI_RGBA_GREEN] = c.g;
            line[x * 4 + FI_RGBA_BLUE] = c.b;
            line[x * 4 + FI_RGBA_ALPHA] = c.a;
        }
    }
    FIMEMORY* memory = FreeImage_OpenMemory(nullptr, 0);
    if (memory && FreeImage_SaveToMemory(FIF_PNG, dib, memory, PNG_DEFAULT)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        // The acquired data belongs to the memory stream, so it must be copied before the stream
        // is closed.
        if (FreeImage_AcquireMemory(memory, &data, &size) && data)
            bytes.assign(data, data + size);
    }
    if (memory)
        FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return bytes;
}

std::string writePicture(const Picture& p, const std::string& path)
{
    std::vector<unsigned char> bytes = pngBytes(p);
    if (bytes.empty())
        return "the picture could not be encoded as PNG";
    return writeFileBytes(path.c_str(), bytes.data(), bytes.size());
}

std::string writeGameImage(const Picture& p, const std::string& path)
{
    return writePicture(flipPicture(p), path);
}

std::string readGameImage(const std::string& path, Picture& out)
{
    std::string why = checkInputFile(path.c_str(), TOOL_IMAGE_MAX_BYTES);
    if (!why.empty())
        return why;
    startImageLibrary();
    int w = 0, h = 0;
    unsigned char* bgra = decodeImage(path.c_str(), &w, &h);
    if (!bgra)
        return "not an image the game loads (a PNG of at most " + std::to_string((int)IMAGE_MAX_SIDE) +
               " pixels a side)";
    // The decoder's rows are top-down already, blue, green, red, alpha.
    out = makePicture(w, h, Rgba{0, 0, 0, 0});
    // Swaps blue and red: bytes 10, 20, 30, 255 become r 30, g 20, b 10, a 255.
    for (size_t k = 0; k < out.pixels.size(); ++k)
        out.pixels[k] = Rgba{bgra[k * 4 + 2], bgra[k * 4 + 1], bgra[k * 4], bgra[k * 4 + 3]};
    std::free(bgra);
    return "";
}

bool readImageFile(const std::string& path, Picture& out)
{
    // On failure out keeps its former content, since readGameImage assigns it only after decoding
    // has succeeded.
    return readGameImage(path, out).empty();
}
