// vale6-tiled-cases DIR: writes the importer's heavy inputs into DIR, for
// scripts/tiled-import-limits.sh, and prints one line for each:
// FILE <tab> WHAT IT IS <tab> OPTIONS (last, since they may be none).
#include "tiledCases.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vale6-tiled-cases DIR\n");
        return 2;
    }
    for (int k = 0; k < heavyInputCount; ++k) {
        const HeavyInput& c = heavyInputs[k];
        std::string path = std::string(argv[1]) + "/" + c.file;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(path.c_str());
            return 1;
        }
        int ok;
        if (c.make) {
            std::string text = c.make();
            ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
        } else {
            ok = ftruncate(fd, c.sparseBytes) == 0;
        }
        if (close(fd) != 0 || !ok) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\t%s\t%s\n", c.file, c.name, c.options);
    }
    return 0;
}
