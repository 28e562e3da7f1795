//------------------------------------------------------------------------------
// Whole reads and writes through a descriptor. A read may hand over fewer
// bytes than asked (a pipe, a slow file system) and any call may be cut short
// by a signal (EINTR); every reader and writer of the game, its tools and the
// installed commands goes through these two so that neither ever stops early.
// Used by the game and by the installed commands, like the temporary files.
//------------------------------------------------------------------------------
#pragma once

#include <cstddef>

// Reads into buffer until size bytes are in, the file ends or a read fails
// for another reason than a signal. Returns the bytes read; *error is 0, or
// the errno of the read that failed (the bytes before it stay in buffer).
size_t readAll(int fd, void* buffer, size_t size, int* error);

// Writes all size bytes. Returns 0 once they are written, else the errno of
// the write that failed (a write that makes no progress counts as ENOSPC).
int writeAll(int fd, const void* bytes, size_t size);
