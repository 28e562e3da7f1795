//------------------------------------------------------------------------------
// The files the tools read and write, on the game's own foundations: a file is
// read only when it is a regular file (openRegularFile), a map as the game
// loads it, an image through the game's decoder, and every file written goes
// through the game's safe replacement (replaceFileSafely), so that a failed
// write leaves the old file as it was. Each function returns the reason of a
// failure as a short text ("" when all went well), for one line on stderr.
//------------------------------------------------------------------------------
#pragma once

#include <string>
#include <vector>

// No limit on a file's size: for files of which only a fixed part is read.
enum : long long { NO_SIZE_LIMIT = -1 };

// Whether path can be read as an input: a regular file (symbolic links
// followed) of at most limit bytes. Returns "" and sets *size, or why not:
// "no such file", "a folder, not a file", "a FIFO, not a regular file",
// "too large: 5000000000 bytes, the limit is ...". Opens nothing but a
// regular file and never blocks.
std::string checkInputFile(const char* path, long long limit, long long* size = nullptr);

// The whole of a regular file of at most limit bytes into *text, checked as
// checkInputFile checks it and then read; a file that grew past the limit
// since is refused too. Returns "" or why not.
std::string readInputFile(const char* path, long long limit, std::string* text);

// Loads the map file into the game's map store as the game loads it (at most
// its first 1,000,000 bytes are read; a short file leaves the rest 0), once
// checkInputFile has found it readable. *size gets the file's size.
std::string readMapFile(const char* path, long long* size = nullptr);

// Saves the game's map store to path through the safe replacement.
std::string writeMapFile(const char* path);

// The whole of bytes to path through the safe replacement.
std::string writeFileBytes(const char* path, const void* bytes, size_t size);

// The largest image file a tool reads: the largest image the game's decoder
// takes, at 16 bits per channel with alpha and stored without compression,
// and a megabyte of chunks besides. No PNG the game can load is larger.
extern const long long TOOL_IMAGE_MAX_BYTES;

// Whether a and b are one file (links followed, hard links too); false when
// either does not exist.
bool sameFile(const char* a, const char* b);

// Whether path is a folder (symbolic links followed).
bool isFolder(const std::string& path);

// Where the cell images are when no folder is given: textures/ of the
// working folder if there is one, else the images installed with the
// commands (the data folder beside the running program), else "textures",
// so that a message names the folder that was looked for.
std::string defaultTextureFolder();
