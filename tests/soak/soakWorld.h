// A varied world for long runs: plains and forest with lakes, fitted shores,
// mountain ridges, towns, castles, treasure and stray codes, built around the
// start cell, the five named towns and the two dragons.
#pragma once

#include <string>

// Builds the world into the map store from seed, then writes it to path as a
// map file. Returns false if the file could not be written.
bool writeSoakWorld(const std::string& path, unsigned seed);

