// What the fuzz targets share: the per-process input file and the check that
// turns a broken promise into a crash the fuzzer keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A file of this process's own under $TMPDIR (or /tmp), removed at exit, so
// that parallel fuzzing jobs never share one. extension is e.g. ".map".
std::string fuzzInputPath(const char* extension);

// Writes the fuzzer's bytes to path; false when they could not all be
// written (a full disk is no finding).
bool writeFuzzInput(const std::string& path, const uint8_t* data, size_t size);

// Aborts with the target's name and what went wrong when ok is false.
void fuzzCheck(bool ok, const char* target, const char* what);
