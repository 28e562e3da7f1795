// The player's folder: where it is, and what the first start puts in it.
#include "launcher.h"
#include "world/fileBytes.h"
#include "world/temporaryFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// link is a name in the working folder, which is folder.
static int linkImages(const std::string& link, const std::string& target, const std::string& folder,
                      std::string& error)
{
    if (nameIsFree(link)) {
        if (symlink(target.c_str(), link.c_str()) == 0 || errno == EEXIST)
            return 1;
        error = failure("cannot link the images into", folder + "/" + link, errno);
        return 0;
    }
    if (!isDanglingLink(link))
        return 1;
    // Made beside the old link and renamed over it, so that a game started at
    // the same moment never finds the name missing.
    std::string fresh = link + ".new-" + std::to_string((long)getpid());
    unlink(fresh.c_str());
    if (symlink(target.c_str(), fresh.c_str()) != 0 || rename(fresh.c_str(), link.c_str()) != 0) {
        error = failure("cannot link the images into", folder + "/" + link, errno);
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

// target is a name in the working folder, which is folder.
static int copyWorld(const std::string& source, const std::string& target, const std::string& folder,
                     std::string& error)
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
        error = failure("cannot copy the shipped world into", folder + "/" + target, errno);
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
        error = failure("cannot copy the shipped world into", folder + "/" + target, problem);
    return ok;
}

static std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", (unsigned)(mode & 07777));
    return text;
}

static const char UNTRUSTED[] = ", so it is not used for your world";

// Whether the group gid holds the user and no one else: the user's private
// group, as Debian makes one for every user (and a umask of 002 then lets
// it write in the user's folders). Its members must be the user alone, and
// no other user may have it as the primary group.
static int groupHoldsOnlyMe(gid_t gid)
{
    struct passwd* me = getpwuid(geteuid());
    if (!me)
        return 0;
    std::string myName = me->pw_name;
    uid_t myUid = me->pw_uid;
    struct group* g = getgrgid(gid);
    if (!g)
        return 0;
    for (char** member = g->gr_mem; *member; ++member)
        if (myName != *member)
            return 0;
    int alone = 1;
    setpwent();
    for (struct passwd* p; (p = getpwent());)
        if (p->pw_gid == gid && p->pw_uid != myUid)
            alone = 0;
    endpwent();
    return alone;
}

// Whether someone else than the user may write in the folder described.
static int othersMayWrite(const struct stat& info)
{
    if (info.st_mode & 002)
        return 1;
    return (info.st_mode & 020) && !groupHoldsOnlyMe(info.st_gid);
}

// Why a folder on the way to the player's folder may not be trusted with
// what is below it, or "": it must be the user's or root's, and no one else
// may write in it unless its sticky bit keeps them from moving what is not
// theirs (as in /tmp).
static std::string untrustedOnTheWay(const std::string& path, const struct stat& info, const std::string& player)
{
    if (info.st_uid != geteuid() && info.st_uid != 0)
        return path + " belongs to user " + std::to_string((long)info.st_uid) + ", so " + player +
               " below it is not used for your world";
    if (othersMayWrite(info) && !(info.st_mode & S_ISVTX))
        return "others may write in " + path + " (mode " + octal(info.st_mode) + "), so " + player +
               " below it is not used for your world";
    return "";
}

static std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The parts of a path between its slashes, in order.
static std::vector<std::string> partsOf(const std::string& path)
{
    std::vector<std::string> parts;
    for (size_t at = 0; at < path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        if (end > at && path.compare(at, end - at, ".") != 0)
            parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// A folder on the way is opened only to be looked at and passed through,
// which a folder that the user may search but not read (mode 0711) allows.
static const int FOLDER_OPEN = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Symbolic links followed on the way before giving up, as the system does.
enum { MOST_LINKS = 40 };

// Opens the player's folder, making what is missing on the way (mode 0700),
// one folder at a time from /: each folder is opened without following a
// link and checked on what was opened, so that no one can swap a name
// between the check and the use. A link on the way is followed only when it
// belongs to the user or root; the folder it stands in was checked on the
// way. Returns the open folder, or -1 with *state and error set.
static int openPlayerFolder(const std::string& folder, int* state, std::string& error)
{
    *state = FOLDER_UNUSABLE;
    int fd = open("/", FOLDER_OPEN);
    std::string where = "/";
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        error = failure("cannot look at the folder", "/", errno);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    std::vector<std::string> parts = partsOf(folder);
    std::reverse(parts.begin(), parts.end());   // the next part last
    int links = 0;
    std::string why = parts.empty() ? "" : untrustedOnTheWay("/", info, folder);
    while (why.empty() && !parts.empty()) {
        std::string name = parts.back();
        parts.pop_back();
        std::string path = joined(where, name);
        if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            int missing = errno;
            if (missing != ENOENT || (mkdirat(fd, name.c_str(), 0700) != 0 && errno != EEXIST) ||
                fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                error = failure("cannot make the folder", path, missing != ENOENT ? missing : errno);
                close(fd);
                return -1;
            }
        }
        if (S_ISLNK(info.st_mode)) {
            // Anyone who owns a link may point it elsewhere at any moment.
            if (info.st_uid != geteuid() && info.st_uid != 0) {
                why = path + " is a link that belongs to user " + std::to_string((long)info.st_uid) + ", so " +
                      folder + " is not used for your world";
                break;
            }
            char target[PATH_MAX];
            ssize_t length = readlinkat(fd, name.c_str(), target, sizeof target - 1);
            if (length <= 0 || ++links > MOST_LINKS) {
                error = failure("cannot look at the folder", path, length <= 0 ? errno : ELOOP);
                close(fd);
                return -1;
            }
            std::string to(target, (size_t)length);
            std::vector<std::string> more = partsOf(to);
            parts.insert(parts.end(), more.rbegin(), more.rend());
            if (to[0] == '/') {
                close(fd);
                fd = open("/", FOLDER_OPEN);
                where = "/";
                if (fd < 0) {
                    error = failure("cannot look at the folder", "/", errno);
                    return -1;
                }
            }
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            error = failure("cannot make the folder", path, ENOTDIR);
            close(fd);
            return -1;
        }
        int next = openat(fd, name.c_str(), FOLDER_OPEN | O_NOFOLLOW);
        int problem = errno;
        close(fd);
        fd = next;
        if (fd < 0 || fstat(fd, &info) != 0) {
            // Swapped for a link or a file since it was looked at.
            error = failure("cannot go into the folder", path, fd < 0 ? problem : errno);
            if (fd >= 0)
                close(fd);
            return -1;
        }
        where = path;
        if (!parts.empty())
            why = untrustedOnTheWay(path, info, folder);
    }
    if (why.empty() && info.st_uid != geteuid())
        why = folder + " belongs to user " + std::to_string((long)info.st_uid) + ", not to you" + UNTRUSTED;
    if (why.empty() && othersMayWrite(info))
        why = "others may write in " + folder + " (mode " + octal(info.st_mode) + ")" + UNTRUSTED;
    if (!why.empty()) {
        error = why;
        *state = FOLDER_REFUSED;
        close(fd);
        return -1;
    }
    return fd;
}

int preparePlayerFolder(const std::string& folder, const std::string& dataFolder, std::string& error,
                        int* openFolder)
{
    int state;
    int fd = openPlayerFolder(folder, &state, error);
    struct stat mine, data;
    // An installation into the player's own data folder (such as one with
    // the prefix ~/.local): the first save would overwrite the shipped world.
    if (fd >= 0 && fstat(fd, &mine) == 0 && stat(dataFolder.c_str(), &data) == 0 && mine.st_dev == data.st_dev &&
        mine.st_ino == data.st_ino) {
        close(fd);
        fd = -1;
        error = folder + " is the folder of the installed data, so it is not used for your world";
        state = FOLDER_REFUSED;
    }
    if (fd < 0)
        return state;
    // From here on everything happens in the folder that was checked, which
    // no name can be swapped for any more.
    int before = open(".", FOLDER_OPEN);
    state = FOLDER_READY;
    if (fchdir(fd) != 0) {
        error = failure("cannot go into the folder", folder, errno);
        state = FOLDER_UNUSABLE;
    } else if (access(".", W_OK | X_OK) != 0) {
        // The game would start and only the editor's save would find out.
        error = failure("cannot write in the folder", folder, errno);
        state = FOLDER_UNUSABLE;
    } else {
        removeAbandonedTemporaries(".", std::string("mymap.map") + COPY_TEMPORARY_MARK);
        if (!linkImages("textures", dataFolder + "/textures", folder, error) ||
            !copyWorld(dataFolder + "/mymap.map", "mymap.map", folder, error))
            state = FOLDER_UNUSABLE;
    }
    if (state == FOLDER_READY && openFolder) {
        *openFolder = fd;
    } else {
        close(fd);
        if (before >= 0 && fchdir(before) != 0)
            state = state == FOLDER_READY ? FOLDER_UNUSABLE : state;
    }
    if (before >= 0)
        close(before);
    return state;
}
