// The tools' usage text and version.
#include "toolUsage.h"

#include <cstdio>
#include <cstring>

bool isHelpOption(const char* arg)
{
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

int printUsage(const char* text, int asked)
{
    // Requested help can be piped or paged as ordinary output, while an error's usage text stays
    // out of whatever reads stdout.
    std::fputs(text, asked ? stdout : stderr);
    return asked ? 0 : 2;
}

int badArgument(const char* tool, const char* line)
{
    std::fprintf(stderr, "%s: %s\n", tool, line);
    // Same status as printUsage for a wrong call.
    return 2;
}

bool isVersionOption(const char* arg)
{
    return std::strcmp(arg, "--version") == 0;
}

int printVersion(const char* program)
{
    std::printf("%s %s\n", program, VALE6_VERSION);
    return 0;
}
