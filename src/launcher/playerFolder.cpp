// The player's folder: where it is, and what the first start puts in it.
#include "launcher.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static std::string failure(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

std::string playerFolder(const char* xdgDataHome, const char* home, std::string& error)
{
    if (xdgDataHome && xdgDataHome[0] == '/')
        return std::string(xdgDataHome) + "/vale6";
    if (!home || !home[0]) {
        error = "neither XDG_DATA_HOME nor HOME is set, so there is no folder for your world";
        return "";
    }
    if (home[0] != '/') {
        error = std::string("HOME is not an absolute path (") + home + "), so there is no folder for your world";
        return "";
    }
    return std::string(home) + "/.local/share/vale6";
}

// mkdir -p, with 0700 for every folder it makes.
static int makeFolders(const std::string& folder, std::string& error)
{
    for (size_t end = 1; end <= folder.size(); ++end) {
        if (end < folder.size() && folder[end] != '/')
            continue;
        std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0700) == 0)
            continue;
        int made = errno;
        struct stat info;
        if (made == EEXIST && stat(part.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        error = failure("cannot make the folder", part, made == EEXIST ? ENOTDIR : made);
        return 0;
    }
    return 1;
}

static int nameIsFree(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// A symbolic link whose target does not exist.
static int isDanglingLink(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0;
}

static int linkImages(const std::string& link, const std::string& target, std::string& error)
{
    if (nameIsFree(link)) {
        if (symlink(target.c_str(), link.c_str()) == 0 || errno == EEXIST)
            return 1;
        error = failure("cannot link the images into", link, errno);
        return 0;
    }
    if (!isDanglingLink(link))
        return 1;
    // Made beside the old link and renamed over it, so that a game started at
    // the same moment never finds the name missing.
    std::string fresh = link + ".new-" + std::to_string((long)getpid());
    unlink(fresh.c_str());
    if (symlink(target.c_str(), fresh.c_str()) != 0 || rename(fresh.c_str(), link.c_str()) != 0) {
        error = failure("cannot link the images into", link, errno);
        unlink(fresh.c_str());
        return 0;
    }
    return 1;
}

static int copyAll(int from, int to)
{
    char buffer[65536];
    for (;;) {
        ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0)
            return 1;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        for (ssize_t done = 0; done < got;) {
            ssize_t wrote = write(to, buffer + done, (size_t)(got - done));
            if (wrote < 0 && errno != EINTR)
                return 0;
            if (wrote > 0)
                done += wrote;
        }
    }
}

// The copy is written under a temporary name and then linked to its own
// name, which fails rather than replace a map that appeared meanwhile: a
// start that is cut short leaves no half world for later starts to keep.
static int copyWorld(const std::string& source, const std::string& target, std::string& error)
{
    if (!nameIsFree(target))
        return 1;
    int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        error = failure("cannot read the shipped world", source, errno);
        return 0;
    }
    std::string temporary = target + ".copying-XXXXXX";
    int to = mkostemp(&temporary[0], O_CLOEXEC);
    if (to < 0) {
        error = failure("cannot copy the shipped world into", target, errno);
        close(from);
        return 0;
    }
    int ok = copyAll(from, to) && fchmod(to, 0644) == 0 && fsync(to) == 0;
    int problem = errno;
    close(from);
    if (close(to) != 0 && ok) {
        ok = 0;
        problem = errno;
    }
    if (ok && link(temporary.c_str(), target.c_str()) != 0 && errno != EEXIST) {
        ok = 0;
        problem = errno;
    }
    unlink(temporary.c_str());
    if (!ok)
        error = failure("cannot copy the shipped world into", target, problem);
    return ok;
}

int preparePlayerFolder(const std::string& folder, const std::string& dataFolder, std::string& error)
{
    if (!makeFolders(folder, error))
        return 0;
    // The game would start and only the editor's save would find out.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = failure("cannot write in the folder", folder, errno);
        return 0;
    }
    return linkImages(folder + "/textures", dataFolder + "/textures", error) &&
           copyWorld(dataFolder + "/mymap.map", folder + "/mymap.map", error);
}

std::string programFolder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    std::string program(path, (size_t)length);
    size_t slash = program.rfind('/');
    return slash == std::string::npos ? "" : program.substr(0, slash ? slash : 1);
}
