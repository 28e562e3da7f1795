#include "testPng.h"

#include <zlib.h>

typedef std::vector<uint8_t> Bytes;

static void put32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((uint8_t)(v >> shift));
}

static void putChunk(Bytes& out, const char* type, const Bytes& data)
{
    put32(out, (uint32_t)data.size());
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, (uint32_t)crc32(0, &out[start], (uInt)(out.size() - start)));
}

// A zlib stream of the raw scanlines, stored rather than compressed: a seed
// whose bytes a fuzzer mutates should map straight onto pixels.
static Bytes zlibStored(const Bytes& raw)
{
    uLongf size = compressBound((uLong)raw.size());
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), (uLong)raw.size(), Z_NO_COMPRESSION) != Z_OK)
        return Bytes();
    out.resize(size);
    return out;
}

static int channelsOf(int colourType)
{
    switch (colourType) {
    case 0: return 1;   // grey
    case 2: return 3;   // RGB
    case 3: return 1;   // palette index
    case 4: return 2;   // grey and alpha
    default: return 4;  // RGBA
    }
}

// Sample s (0 .. 2^depth - 1) of channel c of pixel (x, y): a pattern that
// uses the whole range of the depth.
static unsigned sampleAt(int x, int y, int c, int depth, int colourType)
{
    unsigned top = (1u << depth) - 1;
    if (colourType == 3)
        return (unsigned)(x + y * 3) % 6 & top;   // the palette has 6 entries
    return (unsigned)(x * 53 + y * 97 + c * 31) * 2654435761u % (top + 1);
}

// The filtered scanlines (filter 0) of the pixels from (x0, y0) in steps of
// (dx, dy): the whole image, or one pass of the interlaced layout.
static Bytes scanlines(int width, int height, int x0, int y0, int dx, int dy, int depth, int colourType)
{
    int channels = channelsOf(colourType);
    Bytes raw;
    for (int y = y0; y < height; y += dy) {
        raw.push_back(0);
        unsigned acc = 0;
        int bits = 0;
        for (int x = x0; x < width; x += dx) {
            for (int c = 0; c < channels; ++c) {
                unsigned s = sampleAt(x, y, c, depth, colourType);
                if (depth == 16) {
                    raw.push_back((uint8_t)(s >> 8));
                    raw.push_back((uint8_t)s);
                } else {
                    acc = (acc << depth) | s;
                    bits += depth;
                    if (bits == 8) {
                        raw.push_back((uint8_t)acc);
                        acc = 0;
                        bits = 0;
                    }
                }
            }
        }
        if (bits)
            raw.push_back((uint8_t)(acc << (8 - bits)));
    }
    return raw;
}

std::vector<uint8_t> makeTestPng(const PngShape& p, uint32_t declaredWidth, uint32_t declaredHeight)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, declaredWidth ? declaredWidth : (uint32_t)p.width);
    put32(header, declaredHeight ? declaredHeight : (uint32_t)p.height);
    header.push_back((uint8_t)p.depth);
    header.push_back((uint8_t)p.colourType);
    header.push_back(0);   // deflate
    header.push_back(0);   // adaptive filtering
    header.push_back((uint8_t)p.interlaced);
    putChunk(png, "IHDR", header);

    if (p.colourType == 3) {
        Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255};
        putChunk(png, "PLTE", palette);
        putChunk(png, "tRNS", Bytes{255, 128, 0});   // alpha for the first three entries
    }
    if (p.colourType == 0 && p.depth == 8)
        putChunk(png, "tRNS", Bytes{0, 7});   // grey level 7 is transparent

    Bytes raw;
    if (p.interlaced) {
        // Adam7: seven passes over sub-grids of the image, each its own
        // sequence of filtered scanlines.
        static const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& q : pass) {
            if (q[0] >= p.width || q[1] >= p.height)
                continue;
            Bytes part = scanlines(p.width, p.height, q[0], q[1], q[2], q[3], p.depth, p.colourType);
            raw.insert(raw.end(), part.begin(), part.end());
        }
    } else {
        raw = scanlines(p.width, p.height, 0, 0, 1, 1, p.depth, p.colourType);
    }
    putChunk(png, "IDAT", zlibStored(raw));
    putChunk(png, "IEND", Bytes());
    return png;
}

std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height)
{
    return makeTestPng({1, 1, 8, 6, 0}, width, height);
}
