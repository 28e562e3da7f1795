/*
 * Runs a command in a child process and returns its output, error text and exit status. runProgram
 * sends both streams to temporary files, sets up the child as the options ask, and polls for its
 * end until the deadline; then it reads the files and removes them. With files instead of pipes, a
 * program that prints much cannot block on a full pipe while the parent waits.
 */
#include "programRun.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file for the program's output, outside every test's folder.
static std::string outputFile(const char* which)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vale6-run-" + which + "-XXXXXX";
    // mkstemp writes the chosen name over the X's, so path holds the real name afterwards.
    int fd = mkstemp(&path[0]);
    if (fd < 0)
        return "";
    close(fd);
    return path;
}

ProgramRun runProgram(const std::vector<std::string>& argv, const RunOptions& options)
{
    ProgramRun run;
    if (argv.empty())
        return run;
    std::string outPath = outputFile("out"), errPath = outputFile("err");
    pid_t pid = fork();
    if (pid == 0) {
        // Its own process group, so that the deadline ends whatever it started.
        setpgid(0, 0);
        int in = open("/dev/null", O_RDONLY);
        // Opened before the user is changed, because mkstemp made these files for the parent's
        // user alone.
        int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
        int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        if (!options.folder.empty() && chdir(options.folder.c_str()) != 0)
            _exit(126);
        if (options.fileSizeLimit) {
            // An ignored signal stays ignored across exec, so a write past the limit fails with an
            // error instead of ending the program.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = {(rlim_t)options.fileSizeLimit, (rlim_t)options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.addressSpace) {
            rlimit limit = {(rlim_t)options.addressSpace, (rlim_t)options.addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        // setuid comes last: once it has given up root, the two calls before it would be refused.
        if (options.user != -1 &&
            (setgroups(0, nullptr) != 0 || setgid((gid_t)options.user) != 0 || setuid((uid_t)options.user) != 0))
            _exit(125);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back((char*)a.c_str());
        args.push_back(nullptr);
        if (options.environment) {
            // Owns the strings that envp points into, so it must live until execve.
            std::vector<std::string> passed = *options.environment;
            for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "LD_PRELOAD"})
                if (const char* value = std::getenv(name))
                    passed.push_back(std::string(name) + "=" + value);
            std::vector<char*> envp;
            for (const std::string& e : passed)
                envp.push_back((char*)e.c_str());
            envp.push_back(nullptr);
            execve(args[0], args.data(), envp.data());
        } else {
            execvp(args[0], args.data());
        }
        _exit(127);
    }
    if (pid > 0) {
        // Set on both sides of the fork, since either may run first and kill(-pid) needs the
        // group.
        setpgid(pid, pid);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
        int status = 0;
        for (;;) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                break;
            if (std::chrono::steady_clock::now() > deadline) {
                kill(-pid, SIGKILL);
                waitpid(pid, &status, 0);
                run.timedOut = 1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A run that timed out or died by a signal keeps the initial status.
        if (!run.timedOut && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
    }
    run.out = readText(outPath);
    run.err = readText(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

ProgramRun runShell(const std::string& command, const RunOptions& options)
{
    // The shell gets the command as one argument and splits it itself; the status returned is the
    // shell's.
    return runProgram({"/bin/sh", "-c", command}, options);
}
