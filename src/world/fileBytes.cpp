/*
 * Both loops count the bytes done and call the system again for the remainder, so a partial
 * transfer or a signal only costs another turn.
 */
#include "world/fileBytes.h"

#include <cerrno>
#include <unistd.h>

size_t readAll(int fd, void* buffer, size_t size, int* error)
{
    size_t done = 0;
    *error = 0;
    while (done < size) {
        ssize_t got = read(fd, (char*)buffer + done, size - done);
        // errno is set only by a negative result, so the end of the file is told apart first.
        if (got > 0)
            done += (size_t)got;
        else if (got == 0)
            break;
        else if (errno != EINTR) {
            *error = errno;
            break;
        }
    }
    return done;
}

int writeAll(int fd, const void* bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = write(fd, (const char*)bytes + done, size - done);
        if (wrote > 0)
            done += (size_t)wrote;
        else if (wrote == 0)
            return ENOSPC;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}
