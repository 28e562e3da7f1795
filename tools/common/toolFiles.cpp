// The tools' files, read and written through the game's own functions.
#include "toolFiles.h"

#include "render/imageDecoder.h"
#include "world/fileBytes.h"
#include "world/programFolder.h"
#include "world/world.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

const long long TOOL_IMAGE_MAX_BYTES = (long long)IMAGE_MAX_SIDE * IMAGE_MAX_SIDE * 8 + (1 << 20);

// What a path that is no regular file is, in the words of the message.
static std::string kindOf(const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return "a folder, not a file";
    if (S_ISFIFO(info.st_mode))
        return "a FIFO, not a regular file";
    if (S_ISSOCK(info.st_mode))
        return "a socket, not a regular file";
    if (S_ISCHR(info.st_mode))
        return "a character device, not a regular file";
    if (S_ISBLK(info.st_mode))
        return "a block device, not a regular file";
    return "not a regular file";
}

static std::string whyNot(int error)
{
    if (error == ENOENT)
        return "no such file";
    return std::strerror(error);
}

std::string checkInputFile(const char* path, long long limit, long long* size)
{
    struct stat info;
    if (stat(path, &info) != 0) {
        int error = errno;
        struct stat link;
        if (error == ENOENT && lstat(path, &link) == 0 && S_ISLNK(link.st_mode))
            return "a symbolic link to nothing (no such file)";
        return whyNot(error);
    }
    if (!S_ISREG(info.st_mode))
        return kindOf(info);
    if (limit >= 0 && info.st_size > limit)
        return "too large: " + std::to_string((long long)info.st_size) + " bytes, the limit is " +
               std::to_string(limit) + " bytes";
    // Opened once as the game opens it, so that a file that cannot be read
    // (no permission) is told now and not taken for an empty one.
    int fd = openRegularFile(path);
    if (fd < 0)
        return whyNot(errno);
    close(fd);
    if (size)
        *size = (long long)info.st_size;
    return "";
}

std::string readInputFile(const char* path, long long limit, std::string* text)
{
    long long size = 0;
    std::string why = checkInputFile(path, limit, &size);
    if (!why.empty())
        return why;
    int fd = openRegularFile(path);
    if (fd < 0)
        return whyNot(errno);
    // Up to one byte past the limit, for a file that grew since.
    text->assign((size_t)std::min(size, limit) + 1, '\0');
    int error = 0;
    size_t got = readAll(fd, &(*text)[0], text->size(), &error);
    close(fd);
    text->resize(got);
    if (error)
        return std::strerror(error);
    if ((long long)got > limit)
        return "too large: it grew past the limit of " + std::to_string(limit) + " bytes";
    return "";
}

std::string readMapFile(const char* path, long long* size)
{
    // The game reads no more of a map file than the map holds, so a large
    // file costs no more than a small one and needs no limit.
    std::string why = checkInputFile(path, NO_SIZE_LIMIT, size);
    if (why.empty())
        loadMap(path);
    return why;
}

std::string writeFileBytes(const char* path, const void* bytes, size_t size)
{
    const char* why = replaceFileSafely(path, bytes, size);
    return why ? why : "";
}

std::string writeMapFile(const char* path)
{
    if (!mapTiles)
        return "there is no map to save";
    return writeFileBytes(path, mapTiles, (size_t)MAP_CELLS);
}

bool sameFile(const char* a, const char* b)
{
    struct stat one, other;
    return stat(a, &one) == 0 && stat(b, &other) == 0 && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool isFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string defaultTextureFolder()
{
    const std::string here = "textures";
    if (isFolder(here))
        return here;
    std::string programs = programFolder();
    if (!programs.empty()) {
        std::string installed = programs + "/" VALE6_DATA_FROM_COMMANDS "/textures";
        if (isFolder(installed))
            return installed;
    }
    return here;
}
