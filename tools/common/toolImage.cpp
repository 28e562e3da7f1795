// Pictures and their PNG files, through FreeImage.
#include "toolImage.h"

#include <FreeImage.h>
#include <algorithm>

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
                    int px = x + sx * scale + dx, py = y + sy * scale + dy;
                    putPixel(dst, px, py, blend(pixelOf(dst, px, py), c));
                }
        }
}

void tintPicture(Picture& p, double level)
{
    for (Rgba& c : p.pixels) {
        c.r = (uint8_t)(c.r * level + 0.5);
        c.g = (uint8_t)(c.g * level + 0.5);
        c.b = (uint8_t)(c.b * level + 0.5);
    }
}

Picture flipPicture(const Picture& p)
{
    Picture out = p;
    for (int y = 0; y < p.height; ++y)
        std::copy(p.pixels.begin() + (size_t)y * p.width, p.pixels.begin() + (size_t)(y + 1) * p.width,
                  out.pixels.begin() + (size_t)(p.height - 1 - y) * p.width);
    return out;
}

// FreeImage keeps its scan lines bottom-up: scan line 0 is the image's bottom
// row as a viewer shows it, and so the last row of the file.
bool writePicture(const Picture& p, const std::string& path)
{
    startImageLibrary();
    FIBITMAP* dib = FreeImage_Allocate(p.width, p.height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                       FI_RGBA_BLUE_MASK);
    if (!dib)
        return false;
    for (int y = 0; y < p.height; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            Rgba c = p.pixels[(size_t)y * p.width + x];
            line[x * 4 + FI_RGBA_RED] = c.r;
            line[x * 4 + FI_RGBA_GREEN] = c.g;
            line[x * 4 + FI_RGBA_BLUE] = c.b;
            line[x * 4 + FI_RGBA_ALPHA] = c.a;
        }
    }
    bool ok = FreeImage_Save(FIF_PNG, dib, path.c_str(), PNG_DEFAULT) != 0;
    FreeImage_Unload(dib);
    return ok;
}

bool writeGameImage(const Picture& p, const std::string& path)
{
    return writePicture(flipPicture(p), path);
}

bool readImageFile(const std::string& path, Picture& out)
{
    startImageLibrary();
    FIBITMAP* read = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    if (!read)
        return false;
    FIBITMAP* dib = FreeImage_ConvertTo32Bits(read);
    FreeImage_Unload(read);
    if (!dib)
        return false;
    int w = (int)FreeImage_GetWidth(dib), h = (int)FreeImage_GetHeight(dib);
    out = makePicture(w, h, Rgba{0, 0, 0, 0});
    for (int y = 0; y < h; ++y) {
        const BYTE* line = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; ++x)
            out.pixels[(size_t)y * w + x] = Rgba{line[x * 4 + FI_RGBA_RED], line[x * 4 + FI_RGBA_GREEN],
                                                 line[x * 4 + FI_RGBA_BLUE], line[x * 4 + FI_RGBA_ALPHA]};
    }
    FreeImage_Unload(dib);
    return true;
}
