// The files of an export's kit, read and checked as the game's own
// functions read and write files.
#include "tiledKitFiles.h"

#include "tiled.h"
#include "render/imageDecoder.h"
#include "toolFiles.h"
#include "world/fileBytes.h"
#include "world/world.h"

enum { TILE_PIXELS = TILED_TILE_PIXELS };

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
bool readTileImage(const std::string& path, Picture* upright, std::string* error)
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
fs::path realTarget(const fs::path& path)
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
bool kitWritable(const fs::path& folder, std::string* error)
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
bool readKitFile(const fs::path& path, std::string* text, std::string* error, bool* there)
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

// A line of rules.txt as Tiled reads it: without the white space around it.
static std::string trimmed(const std::string& line)
{
    size_t first = line.find_first_not_of(" \t\r");
    size_t last = line.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}


// rules.txt names the coast rules on a line of their own; lines an author
// added stay.
std::string rulesListText(const std::string& old)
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
bool isKitImages(const std::string& textures, const fs::path& folder)
{
    std::error_code e;
    fs::path real = fs::weakly_canonical(textures, e);
    return fs::equivalent(textures, folder / TILED_KIT_IMAGES, e) ||
           (real.filename() == TILED_KIT_IMAGES && fs::exists(real.parent_path() / TILED_KIT_TILESET, e));
}
