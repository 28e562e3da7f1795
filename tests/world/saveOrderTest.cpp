// The order of the system calls of a save, watched with strace on a program
// that saves once: the temporary file is locked, written, synced, renamed
// over the target while still locked and only then closed, and then the
// folder that holds both is synced, so that the rename itself survives a
// power cut. The lock keeps other saves from taking the file for a leftover.
// Through a symbolic link, all of it happens beside the link's target.
#include "testGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> linesOf(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// text as a regular expression that matches just that text.
std::string literal(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The first line from `from` on that matches pattern; -1 when there is none.
int findCall(const std::vector<std::string>& calls, int from, const std::string& pattern, std::smatch* match)
{
    std::regex re(pattern);
    for (int k = from < 0 ? 0 : from; k < (int)calls.size(); ++k)
        if (std::regex_search(calls[k], *match, re))
            return k;
    return -1;
}

TEST(SaveOrder, TheTemporaryIsLockedSyncedRenamedThenTheFolderSynced)
{
    struct Case {
        const char* name;
        const char* target;   // the file the save must write, as the save names it
        const char* folder;   // the folder it must sync
    } cases[] = {
        {"a plain file", "mymap.map", "."},
        {"a link into another folder", "./maps/world.map", "./maps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = testFolder("saveorder");
        ASSERT_EQ(mkdir((folder + "/maps").c_str(), 0755), 0);
        if (std::string(c.target) != "mymap.map") {
            ASSERT_EQ(symlink("maps/world.map", (folder + "/mymap.map").c_str()), 0);
        }
        std::string log = folder + "/calls";
        // The leak check of a sanitized build cannot run under strace.
        std::string command = "cd '" + folder + "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " +
                              "strace -f -qq -o calls " +
                              "-e trace=openat,flock,write,fsync,fdatasync,close,rename,renameat,renameat2 '" +
                              SAVE_PROBE_PATH + "' mymap.map >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<std::string> calls = linesOf(log);
        ASSERT_FALSE(calls.empty());

        std::smatch m;
        std::string target = literal(c.target);
        int created = findCall(calls, 0, "openat\\(AT_FDCWD, \"(" + target +
                                             R"re(\.saving-[A-Za-z0-9]{6})", [^)]*O_CREAT[^)]*\) = (\d+))re", &m);
        ASSERT_GE(created, 0) << "no temporary file beside " << c.target;
        std::string temporary = m[1], fd = m[2];

        // Locked before anything is written to it.
        int locked = findCall(calls, created, "flock\\(" + fd + ", LOCK_EX\\) += 0", &m);
        ASSERT_GT(locked, created) << "the temporary file was not locked";
        int firstWrite = findCall(calls, created, "write\\(" + fd + ", ", &m);
        EXPECT_GT(firstWrite, locked) << "written before it was locked";

        // Every byte written to it, then fsync, then the rename, then close.
        long written = 0;
        int at = created;
        for (int k; (k = findCall(calls, at + 1, "write\\(" + fd + ", .* = (\\d+)$", &m)) >= 0;) {
            written += std::stol(m[1]);
            at = k;
            if (written >= 1000000)
                break;
        }
        EXPECT_EQ(written, 1000000);
        int synced = findCall(calls, at, "fsync\\(" + fd + "\\) += 0", &m);
        ASSERT_GT(synced, at) << "the temporary file was not synced after its last write";
        int renamed = findCall(calls, synced, "rename(at2?)?\\(.*\"" + literal(temporary) + "\", .*\"" +
                                                  target + "\".*\\) += 0", &m);
        ASSERT_GT(renamed, synced) << "no rename of the synced temporary over " << c.target;
        int closed = findCall(calls, synced, "close\\(" + fd + "\\) += 0", &m);
        ASSERT_GT(closed, renamed) << "closed, and so unlocked, before the rename";
        int opened = findCall(calls, renamed, "openat\\(AT_FDCWD, \"" + literal(c.folder) +
                                                  "\", O_RDONLY[^)]*O_DIRECTORY[^)]*\\) = (\\d+)", &m);
        ASSERT_GT(opened, renamed) << "the folder " << c.folder << " was not opened after the rename";
        std::string folderFd = m[1];
        int folderSynced = findCall(calls, opened, "fsync\\(" + folderFd + "\\) += 0", &m);
        EXPECT_GT(folderSynced, opened) << "the folder was not synced";
        EXPECT_GT(findCall(calls, folderSynced, "close\\(" + folderFd + "\\) += 0", &m), folderSynced);

        // The link stays a link; the map went to its target.
        struct stat info;
        ASSERT_EQ(lstat((folder + "/mymap.map").c_str(), &info), 0);
        EXPECT_EQ(S_ISLNK(info.st_mode), std::string(c.target) != "mymap.map");
        EXPECT_EQ(readBytes(folder + "/" + c.target).size(), 1000000u);
    }
}

}  // namespace
