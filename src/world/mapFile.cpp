// The map file: the cells as raw bytes in memory order, no header.
#include "world/world.h"
#include "world/fileBytes.h"
#include "world/temporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

void loadMap(const char* path)
{
    int fd = openRegularFile(path);
    releaseMap();
    newMap();
    if (fd < 0)
        return;
    // A short file fills the cells it covers; the rest stay 0. Bytes past the
    // map's size are never read.
    size_t size = (size_t)mapWidth * mapHeight;
    int error;
    readAll(fd, mapTiles, size, &error);
    close(fd);
}

// The permissions a new map file gets: those of the file it replaces, or the
// usual 0666 less the umask for a first save.
static mode_t modeForReplacement(const std::string& target)
{
    struct stat old;
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        return old.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int reportNotSaved(const char* path, const char* reason)
{
    std::printf("The map was not saved to %s: %s\n", path, reason);
    // Seen at once, also when the console is a pipe or a log file.
    std::fflush(stdout);
    // And where a failure is looked for, when standard output goes
    // elsewhere (a map import's caller reads only the errors).
    std::fprintf(stderr, "The map was not saved to %s: %s\n", path, reason);
    return 0;
}

// The folder that holds file, as a path that can be opened.
static std::string folderOf(const std::string& file)
{
    size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// Symbolic links followed before a save gives up, as the system itself does.
enum { SAVE_MAX_LINKS = 40 };

// The file a save writes: path itself when it is a regular file or absent,
// else the file its chain of symbolic links ends in, which may be absent too
// (a dangling link: the save creates its target, if the target's folder
// exists). Anything else at the end of the chain, a folder, a FIFO, a
// device or a socket, is never replaced: the result is the reason why not.
static const char* findSaveTarget(const char* path, std::string* target)
{
    std::string name = path;
    for (int links = 0; links <= SAVE_MAX_LINKS; ++links) {
        struct stat info;
        if (lstat(name.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return std::strerror(errno);
            *target = name;
            return nullptr;
        }
        if (S_ISREG(info.st_mode)) {
            *target = name;
            return nullptr;
        }
        if (S_ISDIR(info.st_mode))
            return std::strerror(EISDIR);
        if (!S_ISLNK(info.st_mode))
            return "Not a regular file";
        char next[4096];
        ssize_t length = readlink(name.c_str(), next, sizeof next - 1);
        if (length < 0)
            return std::strerror(errno);
        next[length] = '\0';
        // A relative link counts from the folder that holds the link.
        name = next[0] == '/' ? std::string(next) : folderOf(name) + "/" + next;
    }
    return std::strerror(ELOOP);
}

// The temporary file of a save is the target's name with this and six
// letters or digits after it (mkstemp's choice). Only names of exactly that
// form are ever removed.
static const char SAVE_TEMPORARY_MARK[] = ".saving-";

// A save cut short (the program killed, the machine stopped) leaves its
// temporary file behind. Each save first removes those of earlier saves to
// the same target whose writer is gone, so that at most one is ever left
// from the last cut. A save still at work in another program, another
// editor or a map import, keeps its file locked and is left alone.
static void removeLeftTemporaries(const std::string& target)
{
    size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    removeAbandonedTemporaries(folderOf(target), base + SAVE_TEMPORARY_MARK);
}

// The rename lives in the folder's own data: until that is on disk too, a
// power cut can bring back the old map, or no map at all.
static int syncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    // A file system that cannot sync folders says EINVAL; it has nothing
    // more to write for the rename.
    if (fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    close(fd);
    return error;
}

// Writes bytes into a temporary file beside the target and renames it over
// the target only when every byte is on disk, so that a full disk, an I/O
// error or a crash half way through never destroys what the file held.
const char* replaceFileSafely(const char* path, const void* bytes, size_t size)
{
    std::string target;
    if (const char* refused = findSaveTarget(path, &target))
        return refused;
    removeLeftTemporaries(target);

    std::string temporary = target + SAVE_TEMPORARY_MARK + "XXXXXX";
    int fd = makeLockedTemporary(temporary);
    if (fd < 0)
        return std::strerror(errno);

    // The descriptor stays open, and the file locked, until the file is in
    // place or removed: a temporary file without its lock may be taken for
    // a leftover by another save.
    int error = writeAll(fd, bytes, size);
    if (!error && fchmod(fd, modeForReplacement(target)) != 0)
        error = errno;
    if (!error && fsync(fd) != 0)
        error = errno;
    if (!error && std::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        unlink(temporary.c_str());
        close(fd);
        return std::strerror(error);
    }
    // Every byte was on disk before the rename (fsync said so); closing
    // now only drops the lock.
    close(fd);
    // The new file is in place; it counts as written once the folder is synced.
    error = syncFolder(folderOf(target));
    return error ? std::strerror(error) : nullptr;
}

int saveMap(const char* path)
{
    if (!mapTiles)
        return 0;
    if (const char* why = replaceFileSafely(path, mapTiles, (size_t)mapWidth * mapHeight))
        return reportNotSaved(path, why);
    return 1;
}
