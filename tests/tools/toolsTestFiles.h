// Scratch folders and file bytes for the tools' tests.
#pragma once

#include <string>
#include <vector>

// A new empty folder under /tmp.
std::string scratchFolder();

// The whole file, or an empty vector when it cannot be read.
std::vector<unsigned char> fileBytes(const std::string& path);
