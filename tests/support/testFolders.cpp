#include "testFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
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
        if (point == folder || point.compare(0, folder.size() + 1, folder + "/") == 0)
            found.insert(found.begin(), point);
    }
    return found;
}

void finish(Scope scope, bool failed)
{
    for (const std::string& folder : made[scope]) {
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
    Scope scope = unit->current_test_info() ? TEST_SCOPE : unit->current_test_suite() ? SUITE_SCOPE : PROGRAM_SCOPE;
    return makeFolder(name, scope);
}

std::string sharedTestFolder(const char* name)
{
    return makeFolder(name, PROGRAM_SCOPE);
}
