//------------------------------------------------------------------------------
// Where the running program lies: the installed commands find the game
// programs and the data from their own place, and so do the tools.
//------------------------------------------------------------------------------
#pragma once

#include <string>

// The folder that holds the running program, from /proc/self/exe; "" when
// the system does not say.
std::string programFolder();
