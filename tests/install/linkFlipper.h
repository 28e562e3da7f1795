// Another user racing the launcher: a process of that user that turns a
// link of theirs, over and over, between two targets (each time a fresh link
// renamed over the old one, so that the link always exists), until it is
// stopped.
#pragma once

#include <csignal>
#include <grp.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the flipping as user (and group) `user`; returns its process, or -1.
inline pid_t startLinkFlipper(uid_t user, const std::string& link, const std::string& one, const std::string& other)
{
    pid_t flipper = fork();
    if (flipper != 0)
        return flipper;
    if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)
        _exit(3);
    std::string fresh = link + ".new";
    for (long k = 0;; ++k) {
        unlink(fresh.c_str());
        if (symlink((k % 2 ? one : other).c_str(), fresh.c_str()) == 0)
            rename(fresh.c_str(), link.c_str());
    }
}

inline void stopLinkFlipper(pid_t flipper)
{
    kill(flipper, SIGKILL);
    waitpid(flipper, nullptr, 0);
}
