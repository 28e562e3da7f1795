// Files built into the program as bytes (embedFiles.cmake writes them).
#pragma once

#include <cstddef>

struct EmbeddedFile {
    const unsigned char* bytes;
    size_t size;
};

// The game's icon at the sizes the window offers the desktop, smallest
// first: dist/icons/vale6-16.png, -32 and -48, as the art tool drew them.
extern const EmbeddedFile windowIconFiles[];
extern const int windowIconFilesCount;
