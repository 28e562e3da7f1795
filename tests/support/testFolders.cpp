/*
 * Creates folders with mkdtemp and lists each path under the span it belongs to: one test, one
 * suite or the whole program. The first folder also registers a GoogleTest listener, which empties
 * the matching list when a span ends, unmounting before it deletes or keeps. Mounting is tried
 * directly first, then again after a one-time move into separate namespaces.
 */
#include "testFolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace {

enum Scope { TEST_SCOPE, SUITE_SCOPE, PROGRAM_SCOPE, SCOPE_COUNT };

std::vector<std::string> made[SCOPE_COUNT];

// Mount points at or under folder, deepest first.
std::vector<std::string> mountsUnder(const std::string& folder)
{
    std::vector<std::string> found;
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, point;
        fields >> device >> point;
        // The added slash keeps siblings out: for /tmp/vale6-a, the mount /tmp/vale6-ab does not
        // match. A parent mount is listed before those inside it, so inserting at the front puts
        // inner ones first.
        if (point == folder || point.compare(0, folder.size() + 1, folder + "/") == 0)
            found.insert(found.begin(), point);
    }
    return found;
}

void finish(Scope scope, bool failed)
{
    for (const std::string& folder : made[scope]) {
        // Mounts go first, since remove_all cannot delete a mount point. MNT_DETACH works even
        // while a file there is still open.
        for (const std::string& point : mountsUnder(folder))
            if (umount2(point.c_str(), MNT_DETACH) != 0)
                std::printf("cannot unmount %s\n", point.c_str());
        if (failed) {
            std::printf("kept %s\n", folder.c_str());
            continue;
        }
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (error)
            std::printf("cannot remove %s: %s\n", folder.c_str(), error.message().c_str());
    }
    made[scope].clear();
}

struct FolderCleaner : ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override { finish(TEST_SCOPE, test.result()->Failed()); }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override { finish(SUITE_SCOPE, suite.Failed()); }
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override { finish(PROGRAM_SCOPE, unit.Failed()); }
};

std::string makeFolder(const char* name, Scope scope)
{
    static bool listening = false;
    if (!listening) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new FolderCleaner);
        listening = true;
    }
    std::string pattern = std::string("/tmp/vale6-") + name + "-XXXXXX";
    // mkdtemp writes the real name over the six X's, so pattern must be a writable buffer and
    // holds the new path afterwards.
    if (!mkdtemp(&pattern[0])) {
        std::perror("cannot make a test folder");
        std::abort();
    }
    made[scope].push_back(pattern);
    return pattern;
}

}   // namespace

std::string testFolder(const char* name)
{
    ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    // In a suite's set-up there is a current suite but no current test; outside both, the folder
    // lasts until the program ends.
    Scope scope = unit->current_test_info() ? TEST_SCOPE : unit->current_test_suite() ? SUITE_SCOPE : PROGRAM_SCOPE;
    return makeFolder(name, scope);
}

std::string sharedTestFolder(const char* name)
{
    return makeFolder(name, PROGRAM_SCOPE);
}

namespace {

bool writeWhole(const char* path, const std::string& text)
{
    std::ofstream file(path);
    file << text;
    // The text may sit in the stream's buffer until close, so a write the kernel refuses shows
    // only after it.
    file.close();
    return !file.fail();
}

// Moves the program, once, into a user namespace that maps its own user and
// group to root, with a mount namespace whose mounts stay inside it.
// Returns "" or the reason it could not.
std::string enterOwnNamespace()
{
    // The static runs this once; later calls get the same outcome, a failure included.
    static std::string outcome = [] {
        // Read before unshare: in the new namespace the ids are unmapped until the maps are
        // written.
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no user and mount namespace for this user: ") + std::strerror(errno);
        // An unprivileged process may write gid_map only after setgroups is denied. For user 1000
        // the uid line is "0 1000 1": root inside is 1000 outside, for one id.
        if (!writeWhole("/proc/self/setgroups", "deny") ||
            !writeWhole("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeWhole("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return std::string("cannot map this user into its own namespace");
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make the namespace's mounts private: ") + std::strerror(errno);
        return std::string();
    }();
    return outcome;
}

}   // namespace

std::string mountSmallFileSystem(const std::string& folder, const char* size)
{
    std::string options = std::string("size=") + size;
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0)
        return "";
    // Saved now, because the calls in enterOwnNamespace can overwrite errno.
    std::string why = std::strerror(errno);
    std::string entered = enterOwnNamespace();
    if (!entered.empty())
        return "cannot mount a file system (" + why + "), and " + entered;
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string("cannot mount a file system even in a namespace of its own: ") + std::strerror(errno);
    return "";
}

std::string makeReadOnly(const std::string& folder)
{
    // MS_REMOUNT changes the mount already on folder and fails if a file there is open for
    // writing.
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return std::string("cannot make the file system read-only: ") + std::strerror(errno);
    return "";
}
