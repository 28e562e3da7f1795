/*
 * Finds the folder by cutting the running program's path at its last slash.
 */
#include "world/programFolder.h"

#include <climits>
#include <unistd.h>

std::string programFolder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    std::string program(path, (size_t)length);
    size_t slash = program.rfind('/');
    // A slash at 0 keeps one character, so /tool gives / and not an empty string.
    return slash == std::string::npos ? "" : program.substr(0, slash ? slash : 1);
}
