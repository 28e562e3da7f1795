// The player's folder: where it is, and what the first start puts in it.
#include "launcher.h"
#include "world/fileBytes.h"
#include "world/temporaryFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static std::string failure(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

std::string playerFolder(const char* xdgDataHome, const char* home, const char* passwdHome, std::string& error)
{
    if (xdgDataHome && xdgDataHome[0] == '/')
        return std::string(xdgDataHome) + "/vale6";
    if (!home || !home[0]) {
        home = passwdHome;
        if (!home || home[0] != '/') {
            error = "neither XDG_DATA_HOME nor HOME is set and the password database gives no home, so there is "
                    "no folder for your world";
            return "";
        }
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
        int error;
        size_t got = readAll(from, buffer, sizeof buffer, &error);
        if (error || (got && writeAll(to, buffer, got)))
            return 0;
        if (got < sizeof buffer)
            return 1;
    }
}

// The copy is written under a temporary name, locked as a save's is, and
// then linked to its own name, which fails rather than replace a map that
// appeared meanwhile: a start that is cut short leaves no half world for
// later starts to keep, only a temporary file that the next start removes.
static const char COPY_TEMPORARY_MARK[] = ".copying-";

static int copyWorld(const std::string& source, const std::string& target, std::string& error)
{
    if (!nameIsFree(target))
        return 1;
    int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        error = failure("cannot read the shipped world", source, errno);
        return 0;
    }
    std::string temporary = target + COPY_TEMPORARY_MARK + "XXXXXX";
    int to = makeLockedTemporary(temporary);
    if (to < 0) {
        error = failure("cannot copy the shipped world into", target, errno);
        close(from);
        return 0;
    }
    int ok = copyAll(from, to) && fchmod(to, 0644) == 0 && fsync(to) == 0;
    int problem = errno;
    close(from);
    if (ok && link(temporary.c_str(), target.c_str()) != 0 && errno != EEXIST) {
        ok = 0;
        problem = errno;
    }
    // Unlinked while still locked, so that no other start takes it for a
    // leftover in between.
    unlink(temporary.c_str());
    if (close(to) != 0 && ok) {
        ok = 0;
        problem = errno;
    }
    if (!ok)
        error = failure("cannot copy the shipped world into", target, problem);
    return ok;
}

static std::string parentOf(const std::string& path)
{
    size_t slash = path.find_last_not_of('/');
    slash = slash == std::string::npos ? std::string::npos : path.rfind('/', slash);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

static std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", (unsigned)(mode & 07777));
    return text;
}

static const char UNTRUSTED[] = ", so it is not used for your world";

// Why the folders from folder up to / may not hold what the user trusts:
// one that another user owns (root aside), or that others may write in
// without the sticky bit. Empty when they may. folder is a real path.
static std::string untrustedFoldersAbove(const std::string& player, std::string folder)
{
    uid_t me = geteuid();
    for (;;) {
        struct stat info;
        if (stat(folder.c_str(), &info) != 0)
            return failure("cannot look at the folder", folder, errno);
        if (info.st_uid != me && info.st_uid != 0)
            return folder + " belongs to user " + std::to_string((long)info.st_uid) + ", so " + player +
                   " below it is not used for your world";
        if ((info.st_mode & 022) && !(info.st_mode & S_ISVTX))
            return "others may write in " + folder + " (mode " + octal(info.st_mode) + "), so " + player +
                   " below it is not used for your world";
        if (folder == "/")
            return "";
        folder = parentOf(folder);
    }
}

// Why folder may not hold the player's world, or "" when it may: as ssh
// looks at its own folder before it trusts the keys in it. Someone who can
// write in the folder, or move it, could plant a link as mymap.map and have
// the editor's save overwrite whatever file the link names.
static std::string untrustedReason(const std::string& folder)
{
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0)
        return failure("cannot look at the folder", folder, errno);
    char real[PATH_MAX];
    if (S_ISLNK(info.st_mode)) {
        // Only someone who may write where the link stands can have put it
        // there; where it leads is looked at below.
        if (!realpath(parentOf(folder).c_str(), real))
            return failure("cannot look at the folder", parentOf(folder), errno);
        std::string why = untrustedFoldersAbove(folder, real);
        if (!why.empty())
            return why;
    }
    if (!realpath(folder.c_str(), real) || stat(real, &info) != 0)
        return failure("cannot look at the folder", folder, errno);
    if (info.st_uid != geteuid())
        return folder + " belongs to user " + std::to_string((long)info.st_uid) + ", not to you" + UNTRUSTED;
    if (info.st_mode & 022)
        return "others may write in " + folder + " (mode " + octal(info.st_mode) + ")" + UNTRUSTED;
    return untrustedFoldersAbove(folder, parentOf(real));
}

static int sameFolder(const std::string& a, const std::string& b)
{
    struct stat one, other;
    return stat(a.c_str(), &one) == 0 && stat(b.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

int preparePlayerFolder(const std::string& folder, const std::string& dataFolder, std::string& error)
{
    if (!makeFolders(folder, error))
        return FOLDER_UNUSABLE;
    // An installation into the player's own data folder (such as one with
    // the prefix ~/.local): the first save would overwrite the shipped world.
    if (sameFolder(folder, dataFolder)) {
        error = folder + " is the folder of the installed data, so it is not used for your world";
        return FOLDER_REFUSED;
    }
    error = untrustedReason(folder);
    if (!error.empty())
        return FOLDER_REFUSED;
    // The game would start and only the editor's save would find out.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = failure("cannot write in the folder", folder, errno);
        return FOLDER_UNUSABLE;
    }
    removeAbandonedTemporaries(folder, std::string("mymap.map") + COPY_TEMPORARY_MARK);
    if (!linkImages(folder + "/textures", dataFolder + "/textures", error) ||
        !copyWorld(dataFolder + "/mymap.map", folder + "/mymap.map", error))
        return FOLDER_UNUSABLE;
    return FOLDER_READY;
}
