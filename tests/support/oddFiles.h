// Files of the kinds a folder can hold besides regular files and folders,
// for the tests of what the game makes of them, and a way to run code that
// might block on one without the test hanging.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

inline void makeFifo(const std::string& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

// A socket bound at path; the socket is closed, its file stays.
inline void makeSocketFile(const std::string& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path) << path;
    std::strcpy(address.sun_path, path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(bind(fd, (sockaddr*)&address, sizeof address), 0) << path;
    close(fd);
}

// A link to a character device that never runs dry and gives no zeros to
// speak of: what was read from it cannot pass for an empty map.
inline void makeDeviceLink(const std::string& path)
{
    ASSERT_EQ(symlink("/dev/urandom", path.c_str()), 0) << path;
}

inline void makeDanglingLink(const std::string& path)
{
    ASSERT_EQ(symlink("no-such-file", path.c_str()), 0) << path;
}

// A link that leads to itself.
inline void makeLinkLoop(const std::string& path)
{
    std::string name = path.substr(path.rfind('/') + 1);
    ASSERT_EQ(symlink(name.c_str(), path.c_str()), 0) << path;
}

struct OddFile {
    const char* kind;
    void (*make)(const std::string& path);
};

inline const OddFile oddFiles[] = {
    {"a FIFO", makeFifo},
    {"a socket", makeSocketFile},
    {"a link to a device", makeDeviceLink},
    {"a dangling link", makeDanglingLink},
    {"a loop of links", makeLinkLoop},
};

// Runs work in a child process, which is killed if it is not done within
// seconds. Returns work's result, or -1 when the child hung or crashed.
inline int runInChild(const std::function<int()>& work, unsigned seconds = 10)
{
    pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        _exit(work());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
