// Opening a file that is known to be an ordinary file. The game reads its map
// and its images only from regular files: a FIFO would block start-up until
// some other program wrote to it, a device could be endless or act on being
// opened, and a socket cannot be read at all.
#include "world/world.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openRegularFile(const char* path)
{
    struct stat info;
    // Looked at before it is opened, since opening a device can already act
    // on it (a tape rewinds, a serial line hangs up). A dangling link or a
    // loop of links fails here.
    if (stat(path, &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // O_NONBLOCK, should a FIFO take the file's place in between: then open
    // returns at once instead of waiting for a writer. On a regular file the
    // flag changes nothing.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}
