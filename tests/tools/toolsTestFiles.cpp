/*
 * Makes uniquely named folders and reads files whole, in blocks of 64 KB, through C stdio.
 */
#include "toolsTestFiles.h"

#include <cstdio>
#include <cstdlib>

std::string scratchFolder()
{
    // An array, not a pointer to a literal: mkdtemp writes the name into it.
    char name[] = "/tmp/vale6-tools-XXXXXX";
    const char* made = mkdtemp(name);
    return made ? made : "/tmp";
}

std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}
