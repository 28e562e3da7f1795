// The map file: the cells as raw bytes in memory order, no header.
#include "world/world.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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
    size_t done = 0;
    while (done < size) {
        ssize_t got = read(fd, mapTiles + done, size - done);
        if (got > 0)
            done += (size_t)got;
        else if (got == 0 || errno != EINTR)
            break;
    }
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

static int isOwnTemporaryName(const std::string& entry, const std::string& base)
{
    std::string prefix = base + SAVE_TEMPORARY_MARK;
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
        return 0;
    for (size_t k = prefix.size(); k < entry.size(); ++k)
        if (!std::isalnum((unsigned char)entry[k]))
            return 0;
    return 1;
}

// A save cut short (the program killed, the machine stopped) leaves its
// temporary file behind. Each save first removes those of earlier saves to
// the same target, so that at most one is ever left. Only regular files of
// the save's own naming are touched.
static void removeLeftTemporaries(const std::string& target)
{
    std::string folder = folderOf(target);
    size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        if (!isOwnTemporaryName(entry->d_name, base))
            continue;
        std::string left = folder + "/" + entry->d_name;
        struct stat info;
        if (lstat(left.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            unlink(left.c_str());
    }
    closedir(dir);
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
    int fd = mkstemp(&temporary[0]);
    if (fd < 0)
        return std::strerror(errno);

    int error = 0;
    size_t done = 0;
    while (done < size && !error) {
        ssize_t wrote = write(fd, (const char*)bytes + done, size - done);
        if (wrote < 0 && errno != EINTR)
            error = errno;
        else if (wrote > 0)
            done += (size_t)wrote;
    }
    if (!error && fchmod(fd, modeForReplacement(target)) != 0)
        error = errno;
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && std::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        unlink(temporary.c_str());
        return std::strerror(error);
    }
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
