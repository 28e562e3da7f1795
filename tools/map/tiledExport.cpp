// A map file as a Tiled map: one tile layer on the kit's tileset, and the
// fixed places as points; the kit beside it.
#include "mapTool.h"
#include "tiled.h"
#include "tiledXml.h"
#include "render/imageDecoder.h"
#include "toolFiles.h"
#include "world/fileBytes.h"

#include <openssl/evp.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

enum { TILE_PIXELS = TILED_TILE_PIXELS };

int tiledEncodingNamed(const char* name)
{
    static const char* const names[] = {"csv", "xml", "base64", "zlib", "gzip", "zstd"};
    for (int k = 0; k < 6; ++k)
        if (std::strcmp(name, names[k]) == 0)
            return k;
    return -1;
}

// The gids in Tiled's order: top row first.
static std::vector<uint32_t> gidsOf(const TileCode* cells)
{
    std::vector<uint32_t> gids(MAP_CELLS);
    for (int row = 0; row < MAP_SIDE; ++row) {
        const TileCode* from = cells + (MAP_SIDE - 1 - row) * MAP_SIDE;
        for (int x = 0; x < MAP_SIDE; ++x)
            gids[row * MAP_SIDE + x] = from[x] + 1u;
    }
    return gids;
}

static std::string csvOf(const std::vector<uint32_t>& gids)
{
    std::string text = "\n";
    text.reserve(4 * MAP_CELLS);
    for (int i = 0; i < MAP_CELLS; ++i) {
        text += std::to_string(gids[i]);
        if (i + 1 < MAP_CELLS)
            text += (i + 1) % MAP_SIDE ? "," : ",\n";
    }
    return text + "\n";
}

// Compresses bytes as the encoding asks; false when the library fails.
static bool compressed(const std::string& bytes, int encoding, std::string* out)
{
    if (encoding == TILED_BASE64) {
        *out = bytes;
        return true;
    }
    if (encoding == TILED_BASE64_ZSTD) {
        out->resize(ZSTD_compressBound(bytes.size()));
        size_t n = ZSTD_compress(&(*out)[0], out->size(), bytes.data(), bytes.size(), 3);
        if (ZSTD_isError(n))
            return false;
        out->resize(n);
        return true;
    }
    // zlib and gzip are the same deflate stream with another wrapper.
    z_stream z = {};
    int bits = encoding == TILED_BASE64_GZIP ? 16 + MAX_WBITS : MAX_WBITS;
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out->resize(deflateBound(&z, bytes.size()));
    z.next_in = (Bytef*)bytes.data();
    z.avail_in = (uInt)bytes.size();
    z.next_out = (Bytef*)&(*out)[0];
    z.avail_out = (uInt)out->size();
    int result = deflate(&z, Z_FINISH);
    out->resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END;
}

static bool base64LayerOf(const std::vector<uint32_t>& gids, int encoding, std::string* text)
{
    std::string bytes(gids.size() * 4, '\0');
    for (size_t i = 0; i < gids.size(); ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = (char)(gids[i] >> (8 * b));   // little-endian
    std::string packed;
    if (!compressed(bytes, encoding, &packed))
        return false;
    std::string encoded(4 * ((packed.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock((unsigned char*)&encoded[0], (const unsigned char*)packed.data(),
                            (int)packed.size());
    encoded.resize(n);
    *text = "\n   " + encoded + "\n  ";
    return true;
}

static bool addLayer(pugi::xml_node map, const TileCode* cells, int encoding)
{
    pugi::xml_node layer = map.append_child("layer");
    layer.append_attribute("id") = 1;
    layer.append_attribute("name") = "world";
    layer.append_attribute("width") = MAP_SIDE;
    layer.append_attribute("height") = MAP_SIDE;
    pugi::xml_node data = layer.append_child("data");
    std::vector<uint32_t> gids = gidsOf(cells);
    if (encoding == TILED_XML) {
        for (uint32_t gid : gids)
            data.append_child("tile").append_attribute("gid") = gid;
        return true;
    }
    std::string text;
    if (encoding == TILED_CSV) {
        data.append_attribute("encoding") = "csv";
        text = csvOf(gids);
    } else {
        data.append_attribute("encoding") = "base64";
        static const char* const compression[] = {"", "", "", "zlib", "gzip", "zstd"};
        if (encoding != TILED_BASE64)
            data.append_attribute("compression") = compression[encoding];
        if (!base64LayerOf(gids, encoding, &text))
            return false;
    }
    data.append_child(pugi::node_pcdata).set_value(text.c_str());
    return true;
}

// What each fixed place's cell must hold, as the points say it to an author.
static const char* mustHoldText(int kind)
{
    switch (kind) {
    case PLACE_PLAIN: return "plain (code 12 or 13)";
    case PLACE_TOWN: return "town (code 14)";
    case PLACE_CASTLE: return "castle (code 15)";
    case PLACE_WALKABLE: return "walkable land (code 11 or above)";
    }
    return "";
}

static void addPlaces(pugi::xml_node map)
{
    pugi::xml_node group = map.append_child("objectgroup");
    group.append_attribute("id") = 2;
    group.append_attribute("name") = TILED_PLACES_LAYER;
    // The game fixes its places by their cells: a point moved, renamed or
    // removed changes nothing, so the layer is locked and each point says so.
    group.append_attribute("locked") = 1;
    for (int k = 0; k < FIXED_PLACE_COUNT; ++k) {
        const FixedPlace& p = fixedPlaces[k];
        pugi::xml_node object = group.append_child("object");
        object.append_attribute("id") = k + 1;
        object.append_attribute("name") = p.name;
        // The middle of the cell, in pixels from the top left corner.
        object.append_attribute("x") = p.x * TILE_PIXELS + TILE_PIXELS / 2;
        object.append_attribute("y") = (MAP_SIDE - 1 - p.y) * TILE_PIXELS + TILE_PIXELS / 2;
        pugi::xml_node properties = object.append_child("properties");
        std::string cell = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        addTiledProperty(properties, "fixed", nullptr,
                         "the game keeps this place at its cell; moving or renaming the point changes nothing");
        addTiledProperty(properties, "game cell", nullptr, cell.c_str());
        addTiledProperty(properties, "must hold", nullptr, mustHoldText(p.kind));
        object.append_child("point");
    }
}

static bool mapText(const TileCode* cells, int encoding, std::string* text)
{
    pugi::xml_document doc;
    pugi::xml_node map = addTiledMap(doc, MAP_SIDE, MAP_SIDE, 3, FIXED_PLACE_COUNT + 1);
    pugi::xml_node set = map.append_child("tileset");
    set.append_attribute("firstgid") = 1;
    set.append_attribute("source") = TILED_KIT_TILESET;
    if (!addLayer(map, cells, encoding))
        return false;
    addPlaces(map);
    *text = xmlTextOf(doc);
    return true;
}

//------------------------------------------------------------------------------
// The images, read as the game reads them.
//------------------------------------------------------------------------------

// The image's size from its PNG header, read before the image library is
// asked for the pixels, so that an image of the wrong size costs nothing.
static bool pngSizeOf(const std::string& path, long* width, long* height, std::string* error)
{
    std::string why = checkInputFile(path.c_str(), TOOL_IMAGE_MAX_BYTES);
    int fd = why.empty() ? openRegularFile(path.c_str()) : -1;
    if (fd < 0) {
        *error = path + ": " + (why.empty() ? "cannot be opened" : why);
        return false;
    }
    unsigned char head[PNG_HEADER_BYTES];
    int readError;
    size_t n = readAll(fd, head, sizeof head, &readError);
    close(fd);
    PngHeader header;
    if (!readPngHeader(head, n, &header)) {
        *error = path + ": not an image the game loads (not a PNG)";
        return false;
    }
    *width = header.width;
    *height = header.height;
    return true;
}

// The image of path as the game's loader reads it, turned upright for Tiled,
// which draws a file's top row at the top.
static bool readTileImage(const std::string& path, Picture* upright, std::string* error)
{
    long w, h;
    if (!pngSizeOf(path, &w, &h, error))
        return false;
    if (w != TILE_PIXELS || h != TILE_PIXELS) {
        *error = path + ": the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, not " +
                 std::to_string((int)TILE_PIXELS) + " x " + std::to_string((int)TILE_PIXELS);
        return false;
    }
    Picture file;
    std::string why = readGameImage(path, file);
    if (!why.empty() || file.width != TILE_PIXELS || file.height != TILE_PIXELS) {
        *error = path + ": " + (why.empty() ? "not an image the game loads" : why);
        return false;
    }
    *upright = flipPicture(file);
    return true;
}

//------------------------------------------------------------------------------
// Writing the map and its kit: everything is read and made first, so that a
// refusal writes nothing; a write that fails takes back what this export
// created.
//------------------------------------------------------------------------------

// Where a path really leads: the links followed, as replaceFileSafely does.
static fs::path realTarget(const fs::path& path)
{
    fs::path at = path;
    std::error_code e;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(at, e)); ++hops) {
        fs::path to = fs::read_symlink(at, e);
        if (e)
            break;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return at;
}

// Whether the kit's path in its folder may be written: absent, or a file
// (a folder where wantFolder) reached, through links, only inside the
// folder. A link out of the folder, a link to nothing, a FIFO, a device or
// a folder in a file's place is refused, so that the kit never writes
// anywhere but its folder, nor blocks, nor replaces what it does not own.
static bool kitPathWritable(const fs::path& folder, const fs::path& path, bool wantFolder, std::string* error)
{
    std::error_code e;
    fs::file_status own = fs::symlink_status(path, e);
    if (!fs::exists(own))
        return true;
    if (fs::is_symlink(own)) {
        fs::path to = fs::weakly_canonical(path, e);
        std::string inside = fs::canonical(folder, e).string() + "/";
        if (!fs::exists(fs::status(path, e))) {
            *error = path.string() + ": a symbolic link to nothing (" + fs::read_symlink(path, e).string() +
                     "); the kit is never written through it";
            return false;
        }
        if (to.string().compare(0, inside.size(), inside) != 0) {
            *error = path.string() + ": a symbolic link out of the kit's folder (to " + to.string() +
                     "); the kit is written only inside its folder";
            return false;
        }
    }
    if (wantFolder) {
        if (!fs::is_directory(path, e)) {
            *error = path.string() + ": not a folder, and the kit's " + path.filename().string() +
                     " is a folder; it is left as it is";
            return false;
        }
        return true;
    }
    std::string why = checkInputFile(path.c_str(), NO_SIZE_LIMIT);
    if (!why.empty()) {
        *error = path.string() + ": " + why + "; it is left as it is";
        return false;
    }
    return true;
}

// Every path of the kit in folder, each checked before anything is written.
static bool kitWritable(const fs::path& folder, std::string* error)
{
    if (!kitPathWritable(folder, folder / TILED_KIT_TILESET, false, error) ||
        !kitPathWritable(folder, folder / "rules.txt", false, error) ||
        !kitPathWritable(folder, folder / TILED_KIT_IMAGES, true, error) ||
        !kitPathWritable(folder, fs::path(folder / TILED_KIT_RULES).parent_path(), true, error) ||
        !kitPathWritable(folder, folder / TILED_KIT_RULES, false, error))
        return false;
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
        if (!kitPathWritable(folder, folder / TILED_KIT_IMAGES / tileImageFile(code), false, error))
            return false;
    return true;
}

// A small text file the export reads back (an old kit tileset, rules.txt);
// *there 0 and "" when there is none. false when it cannot be read.
static bool readKitFile(const fs::path& path, std::string* text, std::string* error, bool* there = nullptr)
{
    text->clear();
    std::error_code e;
    bool exists = fs::exists(fs::symlink_status(path, e));
    if (there)
        *there = exists;
    if (!exists)
        return true;
    std::string why = readInputFile(path.c_str(), 16 << 20, text);
    if (!why.empty()) {
        *error = path.string() + ": " + why + "; it is left as it is";
        return false;
    }
    return true;
}

namespace {

// One export at a time into a folder: the kit is shared, so two exports at
// once would each read the other's half-written tileset, and one that fails
// would take back files the other counts on. The lock is the folder's own
// (flock on it), released when the export ends however it ends.
struct FolderLock {
    int fd;
    explicit FolderLock(const fs::path& folder) : fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd >= 0)
            while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock()
    {
        if (fd >= 0)
            close(fd);
    }
};

// A file or folder one export made, known by its identity, so that a
// clean-up removes it only while it is still this export's own: another
// export into the same folder may have replaced it since.
struct Made {
    fs::path path;
    dev_t device;
    ino_t inode;
};

// What one export has created so far, removed again unless it completes.
struct Written {
    std::vector<Made> created;
    bool done = false;
    ~Written()
    {
        if (done)
            return;
        for (auto p = created.rbegin(); p != created.rend(); ++p) {
            struct stat now;
            if (lstat(p->path.c_str(), &now) == 0 && now.st_dev == p->device && now.st_ino == p->inode)
                S_ISDIR(now.st_mode) ? rmdir(p->path.c_str()) : unlink(p->path.c_str());
        }
    }
    bool isNew(const fs::path& path)
    {
        std::error_code e;
        return !fs::exists(fs::symlink_status(path, e));
    }
    void remember(const fs::path& path)
    {
        struct stat info;
        if (lstat(path.c_str(), &info) == 0)
            created.push_back({path, info.st_dev, info.st_ino});
    }
    bool folder(const fs::path& path, std::string* error)
    {
        bool fresh = isNew(path);
        std::error_code e;
        fs::create_directory(path, e);
        if (e || !fs::is_directory(path, e)) {
            *error = path.string() + ": cannot make the folder" + (e ? ": " + e.message() : "");
            return false;
        }
        if (fresh)
            remember(path);
        return true;
    }
    bool file(const fs::path& path, const std::string& bytes, std::string* error)
    {
        fs::path real = realTarget(path);
        bool fresh = isNew(real);
        if (const char* why = replaceFileSafely(path.c_str(), bytes.data(), bytes.size())) {
            *error = path.string() + ": cannot write: " + why;
            return false;
        }
        if (fresh)
            remember(real);
        return true;
    }
    bool image(const fs::path& path, const Picture& p, std::string* error)
    {
        std::vector<unsigned char> png = pngBytes(p);
        return file(path, std::string(png.begin(), png.end()), error);
    }
};

// A line of rules.txt as Tiled reads it: without the white space around it.
std::string trimmed(const std::string& line)
{
    size_t first = line.find_first_not_of(" \t\r");
    size_t last = line.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}

}   // namespace

// rules.txt names the coast rules on a line of their own; lines an author
// added stay.
static std::string rulesListText(const std::string& old)
{
    size_t at = 0;
    while (at < old.size()) {
        size_t end = old.find('\n', at);
        if (end == std::string::npos)
            end = old.size();
        if (trimmed(old.substr(at, end - at)) == TILED_KIT_RULES)
            return old;
        at = end + 1;
    }
    std::string text = old;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    if (text.empty())
        text = "# Tiled's AutoMap rules for the maps of this folder; the coasts follow the land.\n";
    return text + TILED_KIT_RULES "\n";
}

// Whether textures is a kit's folder of images: those are upright for
// Tiled, and read as the game's images they would be written upside down.
static bool isKitImages(const std::string& textures, const fs::path& folder)
{
    std::error_code e;
    fs::path real = fs::weakly_canonical(textures, e);
    return fs::equivalent(textures, folder / TILED_KIT_IMAGES, e) ||
           (real.filename() == TILED_KIT_IMAGES && fs::exists(real.parent_path() / TILED_KIT_TILESET, e));
}

int exportTiledMap(const TileCode* cells, const char* outPath, const char* texturesFolder,
                   int encoding, std::string* error, int replace)
{
    fs::path target = realTarget(outPath);
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code e;
    fs::file_status status = fs::symlink_status(target, e);
    if (fs::exists(status)) {
        if (fs::is_directory(status)) {
            *error = std::string(outPath) + ": is a folder";
            return 0;
        }
        if (!fs::is_regular_file(status)) {
            *error = std::string(outPath) + ": is not a regular file, and is never replaced";
            return 0;
        }
        if (replace != EXPORT_REPLACE) {
            *error = std::string(outPath) + ": exists already; give --force to replace it";
            return 0;
        }
    }
    if (!fs::is_directory(folder, e)) {
        *error = std::string(outPath) + ": there is no folder " + folder.string();
        return 0;
    }
    if (isKitImages(texturesFolder, folder)) {
        *error = std::string(texturesFolder) +
                 ": the images of a Tiled kit, turned upright for Tiled; give the game's own images (its "
                 "textures folder) with --textures";
        return 0;
    }
    FolderLock lock(folder);
    if (!kitWritable(folder, error))
        return 0;

    Picture images[TILE_CATALOGUE_SIZE];
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
        if (!readTileImage(std::string(texturesFolder) + "/" + tileImageFile(code), &images[code], error))
            return 0;
    std::string oldTileset, oldRules;
    bool hadTileset = false;
    if (!readKitFile(folder / TILED_KIT_TILESET, &oldTileset, error, &hadTileset) ||
        !readKitFile(folder / "rules.txt", &oldRules, error))
        return 0;
    // A tileset the export cannot read whole is never rewritten: the maps of
    // the folder and the author's additions depend on it.
    std::string problem = hadTileset ? kitTilesetProblem(oldTileset) : "";
    if (!problem.empty()) {
        *error = (folder / TILED_KIT_TILESET).string() + ": not a tileset the export can keep (" + problem +
                 "); it is left as it is: mend it, or move it away for a new one";
        return 0;
    }
    std::vector<int> codes = kitCodes(cells, oldTileset);
    std::string map;
    if (!mapText(cells, encoding, &map)) {
        *error = std::string(outPath) + ": the layer's cells could not be compressed";
        return 0;
    }

    Written written;
    if (!written.folder(folder / TILED_KIT_IMAGES, error))
        return 0;
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
        if (!written.image(folder / TILED_KIT_IMAGES / tileImageFile(code), images[code], error))
            return 0;
    fs::path rules = folder / TILED_KIT_RULES;
    if (!written.file(folder / TILED_KIT_TILESET, kitTilesetText(codes, oldTileset), error) ||
        !written.folder(rules.parent_path(), error) ||
        !written.file(rules, kitShoreRulesText(codes), error) ||
        !written.file(folder / "rules.txt", rulesListText(oldRules), error) ||
        !written.file(outPath, map, error))
        return 0;
    written.done = true;
    return 1;
}
