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

// Mounts a small fresh file system (a tmpfs of `size`, such as "2m") on
// folder, for the cases that need a full disk or a read-only one. Root
// mounts it where it stands. Anyone else, or root without the right to
// mount, first moves this test program into a user and mount namespace of
// its own, where it is root over its own files and may mount; from then on
// the program and the processes it starts see the system from there.
// Returns "" once mounted, else why it cannot be done here (for GTEST_SKIP).
std::string mountSmallFileSystem(const std::string& folder, const char* size);

// Makes the file system mountSmallFileSystem put on folder read-only.
// Returns "" or the reason it failed.
std::string makeReadOnly(const std::string& folder);
