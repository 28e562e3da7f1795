// Writes the seed corpora of the fuzz targets, all made here from nothing:
//
//   vale6-fuzz-seeds small ROOT   small maps into ROOT/mapFileFuzz and PNG
//                                 images of every colour type, truncated,
//                                 damaged and oversized, into
//                                 ROOT/imageDecodeFuzz (the committed seeds)
//   vale6-fuzz-seeds large DIR    a full-size and an oversized map into DIR,
//                                 too big to commit; fuzz.sh adds them to a run
//
// The PNG files are assembled byte by byte (stored deflate blocks, CRC-32 and
// Adler-32 computed here), so that every colour type and bit depth the format
// has, and the interlaced layout, can be made exactly.
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

typedef std::vector<uint8_t> Bytes;

static bool writeFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

//------------------------------------------------------------------------------
// Maps
//------------------------------------------------------------------------------

// Codes of every class: unknown, water, shores, land, catalogue images used as
// ground, and codes past the catalogue.
static Bytes mapBytes(size_t length)
{
    Bytes bytes(length);
    for (size_t k = 0; k < length; ++k)
        bytes[k] = (uint8_t)((k * 37 + k / 1000 * 11) % 256);
    return bytes;
}

static bool writeMapSeeds(const std::string& folder, bool large)
{
    mkdir(folder.c_str(), 0777);
    const size_t small[] = {0, 1, 10, 999, 1000, 1001, 4096};
    const size_t big[] = {1000000, 1000500};
    bool ok = true;
    for (size_t length : large ? std::vector<size_t>(big, big + 2) : std::vector<size_t>(small, small + 7))
        ok = writeFile(folder + "/map-" + std::to_string(length), mapBytes(length)) && ok;
    return ok;
}

//------------------------------------------------------------------------------
// PNG
//------------------------------------------------------------------------------

static uint32_t crcTable[256];

static void makeCrcTable()
{
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crcTable[n] = c;
    }
}

static uint32_t crc32(const uint8_t* data, size_t size)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t k = 0; k < size; ++k)
        c = crcTable[(c ^ data[k]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

static void put32(Bytes& out, uint32_t v)
{
    out.push_back((uint8_t)(v >> 24));
    out.push_back((uint8_t)(v >> 16));
    out.push_back((uint8_t)(v >> 8));
    out.push_back((uint8_t)v);
}

static void putChunk(Bytes& out, const char* type, const Bytes& data)
{
    put32(out, (uint32_t)data.size());
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(&out[start], out.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
static Bytes zlibStored(const Bytes& raw)
{
    Bytes out = {0x78, 0x01};
    size_t done = 0;
    do {
        size_t n = raw.size() - done < 65535 ? raw.size() - done : 65535;
        out.push_back(done + n == raw.size() ? 1 : 0);
        out.push_back((uint8_t)n);
        out.push_back((uint8_t)(n >> 8));
        out.push_back((uint8_t)~n);
        out.push_back((uint8_t)(~n >> 8));
        out.insert(out.end(), raw.begin() + done, raw.begin() + done + n);
        done += n;
    } while (done < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, (b << 16) | a);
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

// The filtered scanlines (filter 0) of a width x height image.
static Bytes scanlines(int width, int height, int x0, int y0, int dx, int dy,
                       int depth, int colourType)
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

struct PngShape {
    int width, height, depth, colourType, interlaced;
};

static Bytes makePng(const PngShape& p, uint32_t declaredWidth = 0, uint32_t declaredHeight = 0)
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

static bool writeImageSeeds(const std::string& folder)
{
    mkdir(folder.c_str(), 0777);
    makeCrcTable();
    bool ok = true;
    auto save = [&](const std::string& name, const Bytes& bytes) {
        ok = writeFile(folder + "/" + name, bytes) && ok;
    };

    // Every colour type at every bit depth it allows; odd sizes so that rows
    // end inside a byte.
    const PngShape shapes[] = {
        {5, 3, 1, 0, 0},  {5, 3, 2, 0, 0},  {5, 3, 4, 0, 0},  {5, 3, 8, 0, 0},  {5, 3, 16, 0, 0},
        {5, 3, 8, 2, 0},  {5, 3, 16, 2, 0},
        {5, 3, 1, 3, 0},  {5, 3, 2, 3, 0},  {5, 3, 4, 3, 0},  {5, 3, 8, 3, 0},
        {5, 3, 8, 4, 0},  {5, 3, 16, 4, 0},
        {5, 3, 8, 6, 0},  {5, 3, 16, 6, 0},
    };
    for (const PngShape& s : shapes) {
        char name[64];
        std::snprintf(name, sizeof name, "type%d-depth%d.png", s.colourType, s.depth);
        save(name, makePng(s));
    }

    // The game's own case: a 32 x 32 cell image with alpha, plain and interlaced.
    save("cell-rgba.png", makePng({32, 32, 8, 6, 0}));
    save("cell-rgba-interlaced.png", makePng({32, 32, 8, 6, 1}));
    save("small-palette-interlaced.png", makePng({9, 7, 4, 3, 1}));
    save("one-pixel.png", makePng({1, 1, 8, 2, 0}));

    // Damaged files.
    Bytes good = makePng({32, 32, 8, 6, 0});
    save("truncated-in-header.png", Bytes(good.begin(), good.begin() + 20));
    save("truncated-in-data.png", Bytes(good.begin(), good.begin() + (long)good.size() / 2));
    save("signature-only.png", Bytes(good.begin(), good.begin() + 8));
    Bytes badCrc = good;
    badCrc[29] ^= 0x5A;   // last byte of the header chunk's CRC
    save("bad-crc.png", badCrc);
    Bytes trailing = good;
    trailing.insert(trailing.end(), 3000, 0xEE);
    save("trailing-bytes.png", trailing);
    save("empty.png", Bytes());

    // Oversized: the header claims more pixels than the data holds.
    save("claims-4096x4096.png", makePng({8, 8, 8, 6, 0}, 4096, 4096));
    save("claims-wide-row.png", makePng({8, 8, 8, 2, 0}, 1u << 20, 1));
    // Wider than the loader takes, yet within the reader's own limit, with a
    // sound checksum: the fuzzer alone does not get there.
    save("claims-16384-wide.png", makePng({8, 8, 8, 6, 0}, 16384, 8));
    return ok;
}

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (argc != 3 || (mode != "small" && mode != "large")) {
        std::fprintf(stderr, "usage: %s small ROOT | large DIR\n", argv[0]);
        return 2;
    }
    std::string target = argv[2];
    bool ok;
    if (mode == "small") {
        mkdir(target.c_str(), 0777);
        ok = writeMapSeeds(target + "/mapFileFuzz", false);
        ok = writeImageSeeds(target + "/imageDecodeFuzz") && ok;
    } else {
        ok = writeMapSeeds(target, true);
    }
    return ok ? 0 : 1;
}
