// Writes the seed corpora of the fuzz targets, all made here from nothing:
//
//   vale6-fuzz-seeds small ROOT   small maps into ROOT/mapFileFuzz and PNG
//                                 images of every colour type, truncated,
//                                 damaged and oversized, into
//                                 ROOT/imageDecodeFuzz (the committed seeds)
//   vale6-fuzz-seeds large DIR    a full-size and an oversized map into DIR,
//                                 too big to commit; fuzz.sh adds them to a run
//
// The PNG files are assembled byte by byte (testPng.h), so that every colour
// type and bit depth the format has, and the interlaced layout, can be made
// exactly.
#include "testPng.h"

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

static bool writeImageSeeds(const std::string& folder)
{
    mkdir(folder.c_str(), 0777);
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
        save(name, makeTestPng(s));
    }

    // The game's own case: a 32 x 32 cell image with alpha, plain and interlaced.
    save("cell-rgba.png", makeTestPng({32, 32, 8, 6, 0}));
    save("cell-rgba-interlaced.png", makeTestPng({32, 32, 8, 6, 1}));
    save("small-palette-interlaced.png", makeTestPng({9, 7, 4, 3, 1}));
    save("one-pixel.png", makeTestPng({1, 1, 8, 2, 0}));

    // Damaged files.
    Bytes good = makeTestPng({32, 32, 8, 6, 0});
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
    save("claims-4096x4096.png", makeTestPng({8, 8, 8, 6, 0}, 4096, 4096));
    save("claims-wide-row.png", makeTestPng({8, 8, 8, 2, 0}, 1u << 20, 1));
    // Wider than the loader takes, yet within the reader's own limit, with a
    // sound checksum: the fuzzer alone does not get there.
    save("claims-16384-wide.png", makeTestPng({8, 8, 8, 6, 0}, 16384, 8));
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
