// What the tests against the real Tiled share: a folder for each test,
// files, the shipped world, and Tiled run headless, as a command or as an
// editor session driven by an extension.
#pragma once

#include "programRun.h"

#include "world/world.h"

#include <string>
#include <vector>

typedef std::vector<TileCode> Cells;

// A folder for one test, removed when the test passes and kept, with its
// path printed, when it fails.
struct Scratch {
    std::string path;
    Scratch();
    ~Scratch();
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void writeText(const std::string& path, const std::string& text);

Cells shippedWorld();

// Every code, in a pattern that changes under any turn or mirror.
Cells allCodes();

// The game's images, as the export reads them.
extern const std::string textures;

// Runs command through the shell, its output sent where output says; the
// exit status, or -1 when it did not exit.
int run(const std::string& command, const char* output = ">/dev/null 2>&1");

// Tiled, headless, with its settings in the test's folder and the given
// extensions (paths of .js files) loaded. Tiled 1.8 never returns from some
// damaged files (a gzip layer cut short), hence a deadline.
int tiled(const Scratch& dir, const std::string& arguments, const std::vector<std::string>& extensions = {});

// Tiled's editor on map, with the extensions loaded: it runs until the file
// done appears (an extension writes it) or the deadline passes, and is then
// ended. Returns false at the deadline. Tiled's output goes to dir/tiled.log.
bool tiledSession(const Scratch& dir, const std::string& map, const std::vector<std::string>& extensions,
                  const std::string& done, int deadlineSeconds = 180);
