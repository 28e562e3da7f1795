// The map file: the cells as raw bytes in memory order, no header.
#include "world/world.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

void loadMap(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    releaseMap();
    newMap();
    if (!file)
        return;
    // A short file fills the cells it covers; the rest stay 0. Bytes past the
    // map's size are never read.
    size_t got = std::fread(mapTiles, 1, (size_t)mapWidth * mapHeight, file);
    (void)got;
    std::fclose(file);
}

// The permissions a new map file gets: those of the file it replaces, or the
// usual 0666 less the umask for a first save.
static mode_t modeForReplacement(const char* path)
{
    struct stat old;
    if (stat(path, &old) == 0 && S_ISREG(old.st_mode))
        return old.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

static void reportNotSaved(const char* path, int error)
{
    std::printf("The map was not saved to %s: %s\n", path, std::strerror(error));
}

// Writes the whole map into a temporary file beside the target and renames it
// over the target only when every byte is on disk, so that a full disk, an I/O
// error or a crash half way through never destroys the author's map.
void saveMap(const char* path)
{
    if (!mapTiles)
        return;

    std::string temporary = std::string(path) + ".XXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        reportNotSaved(path, errno);
        return;
    }

    int error = 0;
    size_t size = (size_t)mapWidth * mapHeight;
    size_t done = 0;
    while (done < size && !error) {
        ssize_t wrote = write(fd, mapTiles + done, size - done);
        if (wrote < 0 && errno != EINTR)
            error = errno;
        else if (wrote > 0)
            done += (size_t)wrote;
    }
    if (!error && fchmod(fd, modeForReplacement(path)) != 0)
        error = errno;
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && std::rename(temporary.c_str(), path) != 0)
        error = errno;

    if (error) {
        unlink(temporary.c_str());
        reportNotSaved(path, error);
    }
}
