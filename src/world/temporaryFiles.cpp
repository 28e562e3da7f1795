// Temporary files that carry their writer's lock: how a writer makes one,
// and how a later writer tells a leftover from a file still being written.
#include "world/temporaryFiles.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Tries for a name of its own before makeLockedTemporary gives up; each
// retry means a cleaner removed the new file in the moment before its lock.
enum { TEMPORARY_ATTEMPTS = 100 };

static int sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

static int lockWaiting(int fd)
{
    int result;
    while ((result = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return result;
}

int makeLockedTemporary(std::string& pattern)
{
    for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
        std::string name = pattern;
        int fd = mkostemp(&name[0], O_CLOEXEC);
        if (fd < 0)
            return -1;
        // Between mkstemp and the lock the new file is unlocked, and another
        // writer's clean-up may take its lock and remove it in that moment.
        // The clean-up holds the lock until it has unlinked the name, so
        // once the lock is ours the name either is still our file, and
        // stays ours, or is gone: then the file is given up for a new one.
        // A file system without locks (flock fails) is written unlocked;
        // there no clean-up can take a lock either, so none removes it.
        int locked = lockWaiting(fd) == 0;
        struct stat opened, named;
        if (!locked || (fstat(fd, &opened) == 0 && lstat(name.c_str(), &named) == 0 && sameFile(opened, named))) {
            pattern = name;
            return fd;
        }
        close(fd);
    }
    errno = EAGAIN;
    return -1;
}

int isTemporaryName(const std::string& entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
        return 0;
    for (size_t k = prefix.size(); k < entry.size(); ++k)
        if (!std::isalnum((unsigned char)entry[k]))
            return 0;
    return 1;
}

// Removes path if it is a regular file whose writer is gone.
//
// The file is opened without following a link and without blocking (a FIFO
// put there in the moment after lstat opens at once and is then turned down
// by fstat), and only a regular file is opened at all, since opening some
// devices acts on them. The lock is taken without waiting: a writer at work
// holds it. With the lock taken, the name is checked to be still this file
// before it is unlinked: its writer may have renamed it into place and ended
// in between, and the name is then gone.
//
// One case is left to chance: after that check and before the unlink, the
// name would have to be taken by a new file of another writer, that is,
// mkstemp would have to pick the very same six random characters again
// within those microseconds (one in 62^6). That writer would then find its
// file gone and report the failure; no file in place is ever harmed.
//
// Where an exclusive lock needs a descriptor open for writing (NFS turns
// flock into record locks), the lock is never had through this read-only
// one, and leftovers stay: the safe way round.
static void removeIfAbandoned(const std::string& path)
{
    struct stat named;
    if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(path.c_str(), &named) == 0 && sameFile(opened, named))
        unlink(path.c_str());
    close(fd);
}

void removeAbandonedTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir))
        if (isTemporaryName(entry->d_name, prefix))
            removeIfAbandoned(folder + "/" + entry->d_name);
    closedir(dir);
}
