// The fuzz targets run the game's code without its entry point, with the
// editor off as in the game.
#include "fuzzGame.h"

#include "shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

// Keeps one scratch input file per process and extension, deletes it at normal exit, and aborts on
// a failed check. The extern matters: a plain const would be private to this file.
extern const int buildEditMode = 0;

static std::vector<std::string> inputFiles;

static void removeInputFiles()
{
    for (const std::string& path : inputFiles)
        unlink(path.c_str());
}

std::string fuzzInputPath(const char* extension)
{
    // Only the first call finds the list empty, so the cleanup is registered once.
    if (inputFiles.empty())
        std::atexit(removeInputFiles);
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/vale6-fuzz-" +
                       std::to_string(getpid()) + extension;
    inputFiles.push_back(path);
    return path;
}

bool writeFuzzInput(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    size_t wrote = size ? std::fwrite(data, 1, size, file) : 0;
    // Closing flushes buffered bytes, so a full disk may show only here; fclose comes first so
    // that a short write still closes the file.
    return std::fclose(file) == 0 && wrote == size;
}

void fuzzCheck(bool ok, const char* target, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", target, what);
        // abort runs no atexit handlers, so the input file stays on disk.
        std::abort();
    }
}
