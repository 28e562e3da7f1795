// Folders under /tmp for the files of a test. Each is removed when the test
// that made it ends (a folder made in a suite's set-up: when the suite ends;
// a shared one: when the program ends), unless something in that span
// failed: then it is kept for a look, and "kept <path>" is printed. File
// systems a test mounted inside its folders are unmounted at that point in
// any case, also when an assertion ended the test early.
#pragma once

#include <string>

// A new empty folder /tmp/vale6-<name>-XXXXXX.
std::string testFolder(const char* name);

// The same, for a folder that later tests of the program go on using.
std::string sharedTestFolder(const char* name);
