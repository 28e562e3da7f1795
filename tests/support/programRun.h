// Running another program from a test: the tools, Tiled, the installed
// commands. One runner for all of them, so that each waits with a deadline,
// catches what the program says, and never leaves it running.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;        // exit status; -1 when it did not end by itself
    int timedOut = 0;       // 1 when it was killed at the deadline
    std::string out, err;   // all it wrote to stdout and stderr
};

struct RunOptions {
    std::string folder;             // its working folder; "" for the test's own
    int seconds = 60;               // the deadline; the program and its children are killed then
    long long fileSizeLimit = 0;    // when not 0, each file it writes is capped, as on a full disk (EFBIG)
    long long addressSpace = 0;     // when not 0, its address space is capped
    // When given, exactly this environment ("NAME=value"), with the
    // sanitizers' settings of the test passed along; else the test's own.
    const std::vector<std::string>* environment = nullptr;
    int user = -1;                  // when not -1 (the test runs as root), the user and group it runs as
};

// Runs argv[0] (a path, or a name looked up on PATH) with the rest of argv,
// standard input from /dev/null, its output caught outside its folder so
// that the folder holds only what it wrote itself.
ProgramRun runProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// The same for a command line of the shell.
ProgramRun runShell(const std::string& command, const RunOptions& options = {});

// The whole of a file as bytes; "" when it cannot be read.
std::string readText(const std::string& path);
