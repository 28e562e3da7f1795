//------------------------------------------------------------------------------
// The tools' usage text: asked for with --help (or -h) it goes to standard
// output and the program ends well; after a bad argument it goes to standard
// error with exit status 2, the customary status of a command used wrongly.
// --version prints the program's name and the project's version.
//------------------------------------------------------------------------------
#pragma once

// Whether arg is --help or -h.
bool isHelpOption(const char* arg);

// Prints text, to stdout when asked is 1 and to stderr otherwise, and returns
// the exit status: 0 when asked, else 2.
int printUsage(const char* text, int asked);

// Names a bad argument on a line of its own ("vale6-map: --encoding lz4: ...")
// before the usage follows, and returns 2.
int badArgument(const char* tool, const char* line);

// Whether arg is --version.
bool isVersionOption(const char* arg);

// Prints "PROGRAM VERSION" on standard output and returns 0.
int printVersion(const char* program);
