// The headers nearly every test program includes, compiled once for all of
// them (GoogleTest alone takes a second a file to read).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
