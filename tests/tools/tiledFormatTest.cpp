// The "Vale-6 map (*.map)" extension in the real Tiled, headless: it saves
// what the map import writes and refuses what the import refuses, on the
// same maps; a save onto a full disk keeps the old world; the kit's
// tileset that cannot be read is named, never waited on; a short world
// opens as the game reads it, with the fixed places shown.
#include "testFolders.h"
#include "tiled.h"
#include "tiledTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string tool = VALE6_MAP_TOOL;
const std::string mapFormat = std::string(VALE6_SOURCE_DIR) + "/tools/map/tiled/vale6-map-format.js";

std::string worldBytes(const Cells& cells)
{
    return std::string(cells.begin(), cells.end());
}

// `tiled --export-map FORMAT IN OUT` in dir; the exit status, and what Tiled
// printed on standard error in *err.
int tiledExport(const Scratch& dir, const std::string& format, const std::string& in, const std::string& out,
                std::string* err)
{
    fs::create_directories(dir / "config/tiled/extensions");
    fs::copy_file(mapFormat, dir / "config/tiled/extensions/vale6-map-format.js",
                  fs::copy_options::overwrite_existing);
    int status = run("cd " + dir.path + " && HOME=" + dir.path + " XDG_CONFIG_HOME=" + (dir / "config") +
                         " XDG_RUNTIME_DIR=" + dir.path + " QT_QPA_PLATFORM=offscreen timeout -k 10 120 tiled " +
                         "--export-map " + format + " " + in + " " + out,
                     (">/dev/null 2>" + (dir / "tiled-err.txt")).c_str());
    *err = readText(dir / "tiled-err.txt");
    return status;
}

// The CSV layer's gid at game cell (x, y) of an exported map replaced.
std::string withGid(std::string tmx, int x, int y, const std::string& gid)
{
    size_t at = tmx.find("<data encoding=\"csv\">\n");
    EXPECT_NE(at, std::string::npos);
    at = tmx.find('\n', at) + 1;
    for (int row = 0; row < MAP_SIDE - 1 - y; ++row)
        at = tmx.find('\n', at) + 1;
    for (int column = 0; column < x; ++column)
        at = tmx.find(',', at) + 1;
    tmx.replace(at, tmx.find_first_of(",\n", at) - at, gid);
    return tmx;
}

// A second tileset, odd.tsx at first gid 300, whose one tile has a code
// property of the given type and text.
void writeOddTileset(const Scratch& dir, const char* type, const char* code)
{
    writeText(dir / "odd.tsx",
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<tileset version=\"1.8\" name=\"odd\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"1\" "
                          "columns=\"0\">\n <tile id=\"0\">\n  <properties>\n   <property name=\"code\"") +
                  (type ? std::string(" type=\"") + type + "\"" : "") + " value=\"" + code +
                  "\"/>\n  </properties>\n  <image width=\"32\" height=\"32\" source=\"" TILED_KIT_IMAGES
                  "/water1.png\"/>\n </tile>\n</tileset>\n");
}

// The map with odd.tsx, and the cell at Tiled (0, 0) painted with its tile.
std::string withOddTileset(const std::string& tmx)
{
    std::string text = withGid(tmx, 0, MAP_SIDE - 1, "300");
    text.replace(text.find("<layer"), 0, "<tileset firstgid=\"300\" source=\"odd.tsx\"/>\n ");
    return text;
}

}   // namespace

// One table, each map saved both ways: through the extension and through
// the import. Both write the same world or both refuse, for the same
// reason, and a refusal leaves the old world as it was.
TEST(TiledMapFormat, SavesWhatTheImportWritesAndRefusesWhatItRefuses)
{
    Scratch dir;
    Cells world = shippedWorld();
    std::string error;
    ASSERT_TRUE(exportTiledMap(world.data(), (dir / "kit.tmx").c_str(), textures.c_str(), TILED_CSV, &error))
        << error;
    const std::string tmx = readText(dir / "kit.tmx");
    const FixedPlace& start = fixedPlaces[PLACE_START];
    const FixedPlace& brighton = fixedPlaces[PLACE_FIRST_TOWN];
    std::string painted;
    {
        // "my edits": one forest cell painted on a layer otherwise empty.
        std::string csv;
        csv.reserve(2 * MAP_CELLS);
        for (int i = 0; i < MAP_CELLS; ++i)
            csv += (i == 5 ? "12" : "0") + std::string(i + 1 == MAP_CELLS ? "" : (i + 1) % MAP_SIDE ? "," : ",\n");
        painted = tmx;
        painted.replace(painted.find("<objectgroup"), 0,
                        "<layer id=\"9\" name=\"my edits\" width=\"1000\" height=\"1000\">\n  <data encoding=\"csv\">\n" +
                            csv + "\n</data>\n </layer>\n ");
    }
    struct Case {
        const char* name;
        std::string map;        // the TMX text
        const char* says;       // in both refusals; null when both save
        const char* oddType = nullptr;   // the type and text of odd.tsx's code,
        const char* oddCode = nullptr;   // if the map paints with it
        const char* kitCode12 = nullptr; // the text of code 12 in vale6.tsx
        bool wholeLine = false;          // the import's line from says on, all in the refusal
        const Cells* saved = nullptr;    // what both write, when not the world as exported
        const char* warns = nullptr;     // the extension's warning, for a world it saves
    };
    // Every coast water again: a refit would draw them all back.
    Cells bareCells = world;
    for (TileCode& c : bareCells)
        if (isShoreCode(c))
            c = TILE_WATER;
    ASSERT_TRUE(exportTiledMap(bareCells.data(), (dir / "bare.tmx").c_str(), textures.c_str(), TILED_CSV, &error))
        << error;
    const std::string bare = readText(dir / "bare.tmx");
    // The world as an infinite map, a chunk a row; and with one tile more,
    // right of the map.
    std::string infinite = tmx, beyond;
    {
        size_t data = infinite.find("<data encoding=\"csv\">\n") + std::strlen("<data encoding=\"csv\">\n");
        size_t end = infinite.find("</data>", data);
        std::string rows = infinite.substr(data, end - data), chunks;
        size_t at = 0;
        for (int ty = 0; ty < MAP_SIDE; ++ty) {
            size_t next = rows.find('\n', at);
            std::string row = rows.substr(at, next - at);
            if (!row.empty() && row.back() == ',')
                row.pop_back();
            chunks += "<chunk x=\"0\" y=\"" + std::to_string(ty) + "\" width=\"1000\" height=\"1\">\n" + row +
                      "\n</chunk>\n";
            at = next + 1;
        }
        infinite.replace(data, end - data, chunks);
        size_t flag = infinite.find("infinite=\"0\"");
        ASSERT_NE(flag, std::string::npos);
        infinite.replace(flag, 12, "infinite=\"1\"");
        beyond = infinite;
        beyond.replace(beyond.find("</data>"), 0, "<chunk x=\"1000\" y=\"5\" width=\"1\" height=\"1\">\n12\n</chunk>\n");
    }
    // Brighton's point moved one cell to the right: the place stays.
    std::string moved = tmx;
    {
        std::string point = "name=\"Brighton\" x=\"" + std::to_string(brighton.x * TILED_TILE_PIXELS + 16) + "\"";
        size_t at = moved.find(point);
        ASSERT_NE(at, std::string::npos);
        moved.replace(at, point.size(),
                      "name=\"Brighton\" x=\"" + std::to_string((brighton.x + 1) * TILED_TILE_PIXELS + 16) + "\"");
    }
    // Tiles without a code, each with a catalogue image: the code of the
    // image, in both. The first 22 cells of Tiled's top row hold them.
    std::string byImage = tmx;
    Cells byImageCells = world;
    {
        std::string tiles;
        for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code) {
            tiles += " <tile id=\"" + std::to_string(code) + "\"><image width=\"32\" height=\"32\" source=\"" +
                     TILED_KIT_IMAGES "/" + tileImageFile(code) + "\"/></tile>\n";
            byImage = withGid(byImage, code, MAP_SIDE - 1, std::to_string(400 + code));
            byImageCells[(MAP_SIDE - 1) * MAP_SIDE + code] = (TileCode)code;
        }
        writeText(dir / "images.tsx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" "
                                      "name=\"images\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"22\" "
                                      "columns=\"0\">\n" + tiles + "</tileset>\n");
        byImage.replace(byImage.find("<layer"), 0, "<tileset firstgid=\"400\" source=\"images.tsx\"/>\n ");
    }
    // Duckworth's four neighbours water: the import and the extension name
    // the same cells that would join it.
    std::string duckworthCutOff = tmx;
    const FixedPlace& duckworth = fixedPlaces[PLACE_FIRST_TOWN + 1];
    for (int d = 0; d < 4; ++d)
        duckworthCutOff = withGid(duckworthCutOff, duckworth.x + (d == 0) - (d == 1), duckworth.y + (d == 2) - (d == 3),
                                  std::to_string(TILE_WATER + 1));
    const std::string kit = readText(dir / TILED_KIT_TILESET);
    const std::string code12 = "<property name=\"code\" type=\"int\" value=\"12\" />";
    ASSERT_NE(kit.find(code12), std::string::npos);
    const std::string odd = withOddTileset(tmx);
    const Case cases[] = {
        {"the world as exported", tmx, nullptr},
        {"a fixed place's point moved", moved, nullptr, nullptr, nullptr, nullptr, false, nullptr,
         "by-tiled.map: warning: the point of Brighton stands at cell (510, 499), Tiled (510, 500), but the game's "
         "places cannot move: Brighton stays at cell (509, 499), Tiled (509, 500)"},
        {"the coasts made water", bare, nullptr, nullptr, nullptr, nullptr, false, &bareCells,
         "by-tiled.map: warning: AutoMap (Map > AutoMap) would change "},
        {"an infinite map", infinite, nullptr},
        {"an infinite map with a tile off the map", beyond,
         "cell (1000, 994), Tiled (1000, 5): a tile outside the 1000 x 1000 map"},
        {"tiles known by their images", byImage, nullptr, nullptr, nullptr, nullptr, false, &byImageCells},
        {"another painted layer", painted, "tile layers \"world\" and \"my edits\" both hold cells"},
        {"code \"7x\"", odd, "tile 0 of tileset \"odd\" has a code that is not a number from 0 to 255", "int", "7x"},
        {"code \" 12\" in the kit's tileset", tmx,
         "tile 12 of tileset \"vale6\" has a code that is not a number from 0 to 255", nullptr, nullptr, " 12"},
        {"code \"0x0c\"", odd, "tile 0 of tileset \"odd\" has a code that is not a number from 0 to 255", nullptr, "0x0c"},
        {"the start on water", withGid(tmx, start.x, start.y, "2"),
         "the start at cell (510, 499), Tiled (510, 500) is water (code 1), which cannot be walked on"},
        {"Brighton on a plain", withGid(tmx, brighton.x, brighton.y, "13"),
         "Brighton at cell (509, 499), Tiled (509, 500) is plain1 (code 12), not a town or a castle"},
        // Flipped horizontally and across the diagonal: turned.
        {"a turned cell", withGid(tmx, 0, MAP_SIDE - 1, std::to_string(0xA0000000u | 2)),
         ", which would make it another tile; paint it again with the stamp unturned"},
        {"Duckworth cut off by water", duckworthCutOff,
         "Duckworth at cell (525, 442), Tiled (525, 557) cannot be reached on foot from the start", nullptr, nullptr,
         nullptr, true},
        {"a code outside the catalogue", odd, "cell (0, 999), Tiled (0, 0) holds code 40, outside the catalogue of codes 0 to 21", "int", "40"},
    };
    const std::string old = "the author's old world";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir / "case.tmx", c.map);
        if (c.oddCode)
            writeOddTileset(dir, c.oddType, c.oddCode);
        std::string kitText = kit;
        if (c.kitCode12)
            kitText.replace(kitText.find(code12), code12.size(),
                            "<property name=\"code\" type=\"int\" value=\"" + std::string(c.kitCode12) + "\" />");
        writeText(dir / TILED_KIT_TILESET, kitText);
        writeText(dir / "by-tiled.map", old);
        writeText(dir / "by-import.map", old);
        std::string tiledErr;
        int tiledStatus = tiledExport(dir, "vale6", "case.tmx", "by-tiled.map", &tiledErr);
        int importStatus = run(tool + " import " + (dir / "case.tmx") + " " + (dir / "by-import.map"),
                               (">/dev/null 2>" + (dir / "import-err.txt")).c_str());
        std::string importErr = readText(dir / "import-err.txt");
        if (!c.says) {
            EXPECT_EQ(tiledStatus, 0) << tiledErr;
            EXPECT_EQ(importStatus, 0) << importErr;
            const Cells& saved = c.saved ? *c.saved : world;
            if (c.warns) {
                EXPECT_NE(tiledErr.find(c.warns), std::string::npos) << tiledErr;
            }
            // The coasts a refit would change, counted alike.
            size_t coasts = importErr.find(" would change ");
            if (coasts == std::string::npos) {
                EXPECT_EQ(tiledErr.find(" would change "), std::string::npos) << tiledErr;
            } else {
                std::string line = importErr.substr(coasts, importErr.find('\n', coasts) - coasts);
                EXPECT_NE(tiledErr.find("AutoMap (Map > AutoMap)" + line), std::string::npos) << line << "\n"
                                                                                             << tiledErr;
            }
            EXPECT_TRUE(readText(dir / "by-tiled.map") == worldBytes(saved));
            EXPECT_TRUE(readText(dir / "by-import.map") == worldBytes(saved));
            continue;
        }
        EXPECT_NE(tiledStatus, 0);
        EXPECT_NE(importStatus, 0);
        // Tiled prints the extension's one line before its own "Failed to
        // export"; the refusal names the file and the reason.
        EXPECT_NE(tiledErr.find("by-tiled.map: not saved: "), std::string::npos) << tiledErr;
        EXPECT_NE(tiledErr.find(c.says), std::string::npos) << tiledErr;
        EXPECT_EQ(std::count(tiledErr.begin(), tiledErr.end(), '\n'), 2) << tiledErr;
        EXPECT_NE(importErr.find(c.says), std::string::npos) << importErr;
        if (c.wholeLine && importErr.find(c.says) != std::string::npos) {
            size_t from = importErr.find(c.says);
            std::string line = importErr.substr(from, importErr.find('\n', from) - from);
            EXPECT_NE(line.find("would join it"), std::string::npos) << line;
            EXPECT_NE(tiledErr.find(line), std::string::npos) << line << "\n" << tiledErr;
        }
        EXPECT_TRUE(readText(dir / "by-tiled.map") == old);
        EXPECT_TRUE(readText(dir / "by-import.map") == old);
    }
    // Nothing but the cases' own files beside the kit.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path))
        if (entry.path().filename().string()[0] != '.')   // Tiled's own settings
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"bare.tmx", "by-import.map", "by-tiled.map", "case.tmx", "config",
                                               "images.tsx", "import-err.txt", "kit.tmx", "odd.tsx", "rules.txt",
                                               "tiled-err.txt", "vale6-rules", "vale6-tiles", "vale6.tsx"};
    EXPECT_EQ(names, expected);
}

// A full disk: Tiled itself does not count a short write as a failure and
// would rename the cut file over the world; the extension refuses, and the
// old world and nothing else is in the folder.
TEST(TiledMapFormat, ASaveOntoAFullDiskKeepsTheOldWorld)
{
    Scratch dir;
    Cells world = shippedWorld();
    std::string error;
    ASSERT_TRUE(exportTiledMap(world.data(), (dir / "kit.tmx").c_str(), textures.c_str(), TILED_CSV, &error))
        << error;
    std::string full = testFolder("tiled-full-disk");
    std::string cannotMount = mountSmallFileSystem(full, "512k");
    if (!cannotMount.empty())
        GTEST_SKIP() << cannotMount;
    const std::string old = "the author's old world";
    writeText(full + "/world.map", old);
    std::string err;
    EXPECT_NE(tiledExport(dir, "vale6", "kit.tmx", full + "/world.map", &err), 0);
    EXPECT_NE(err.find(full + "/world.map: not saved: only "), std::string::npos) << err;
    EXPECT_NE(err.find(" of the world's 1000000 bytes could be written (the disk may be full); the old file is kept"),
              std::string::npos)
        << err;
    EXPECT_EQ(readText(full + "/world.map"), old);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(full))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"world.map"});
}

// The kit's tileset beside a world that Tiled opens: one that cannot be
// read is named with the reason, and Tiled neither waits on a FIFO nor
// writes anything.
TEST(TiledMapFormat, AKitTilesetThatCannotBeReadIsNamed)
{
    struct Case {
        const char* name;
        const char* says;
    };
    const Case cases[] = {
        {"a FIFO", "not a regular file (a FIFO, a device or a link to nowhere)"},
        {"a folder", "a folder, not a file"},
        {"an empty file", "the file is empty"},
        {"a malformed file", "not a tileset Tiled can read"},
        {"a link to nowhere", "not a regular file (a FIFO, a device or a link to nowhere)"},
        {"missing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        writeText(dir / "world.map", std::string(1000, (char)TILE_WATER));
        std::string tileset = dir / TILED_KIT_TILESET;
        std::string name = c.name;
        if (name == "a FIFO")
            ASSERT_EQ(mkfifo(tileset.c_str(), 0600), 0);
        else if (name == "a folder")
            fs::create_directory(tileset);
        else if (name == "an empty file")
            writeText(tileset, "");
        else if (name == "a malformed file")
            writeText(tileset, "<?xml version=\"1.0\"?>\n<tileset name=\"vale6\" tilewidth=\"32\"");
        else if (name == "a link to nowhere")
            fs::create_symlink("gone.tsx", tileset);
        std::string err;
        EXPECT_NE(tiledExport(dir, "tmx", "world.map", "out.tmx", &err), 0);
        std::string says = c.says ? std::string(TILED_KIT_TILESET ": ") + c.says
                                  : "world.map: no " TILED_KIT_TILESET " beside it; write the kit into the map's "
                                    "folder with \"vale6-map export world.map world.tmx\" first";
        EXPECT_NE(err.find(says), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir / "out.tmx"));
    }
}

// Without the kit, the advice names an export into the map's own folder,
// where the kit then lands: followed as it stands, Tiled opens the world.
TEST(TiledMapFormat, TheMissingKitsAdviceWorksAsGiven)
{
    Scratch dir;
    fs::create_directory(dir / "maps");
    writeText(dir / "maps/world.map", std::string(1000, (char)TILE_WATER));
    // The images, as a player's folder has them.
    fs::create_directory_symlink(textures, dir / "textures");
    std::string err;
    ASSERT_NE(tiledExport(dir, "tmx", "maps/world.map", "out.tmx", &err), 0);
    const std::string advice = "\"vale6-map export maps/world.map maps/world.tmx\"";
    ASSERT_NE(err.find(advice), std::string::npos) << err;
    ProgramRun run = runProgram({VALE6_MAP_TOOL, "export", "maps/world.map", "maps/world.tmx"}, {dir.path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "maps/" TILED_KIT_TILESET));
    EXPECT_EQ(tiledExport(dir, "tmx", "maps/world.map", "out.tmx", &err), 0) << err;
}

// A world file shorter than the map opens as the game loads it: the bytes
// it has, then unknown cells; Tiled shows the fixed places on a layer of
// their own, the same points, with the same properties, as an export has.
TEST(TiledMapFormat, AShortWorldOpensAsTheGameReadsItWithTheFixedPlaces)
{
    Scratch dir;
    Cells cells(MAP_CELLS, TILE_WATER);
    std::string error;
    ASSERT_TRUE(exportTiledMap(cells.data(), (dir / "kit.tmx").c_str(), textures.c_str(), TILED_CSV, &error))
        << error;
    const std::string bytes = "\x0b\x0c\x0d\x0e\x0f\x10\x01\x02\x03\x0a";
    writeText(dir / "short.map", bytes);
    std::string err;
    ASSERT_EQ(tiledExport(dir, "tmx", "short.map", "short.tmx", &err), 0) << err;
    Cells read(MAP_CELLS, 0xEE);
    ASSERT_TRUE(importTiledMap((dir / "short.tmx").c_str(), nullptr, read.data(), &error)) << error;
    Cells expected(MAP_CELLS, TILE_UNKNOWN);
    std::copy(bytes.begin(), bytes.end(), expected.begin());
    EXPECT_TRUE(read == expected);

    // In the editor: the layers as Tiled holds them once the world is open.
    writeText(dir / "layers.js", R"(
tiled.assetOpened.connect(function (asset) {
    if (!asset.isTileMap) return;
    var lines = [];
    for (var i = 0; i < asset.layerCount; ++i) {
        var layer = asset.layerAt(i);
        lines.push("layer " + layer.name);
        if (!layer.isObjectLayer) continue;
        for (var k = 0; k < layer.objectCount; ++k) {
            var o = layer.objectAt(k);
            lines.push(o.name + " " + o.x + " " + o.y + " | " + o.property("fixed") + " | " +
                       o.property("game cell") + " | " + o.property("must hold"));
        }
    }
    var out = new TextFile(asset.fileName + ".layers", TextFile.WriteOnly);
    out.write(lines.join("\n") + "\n");
    out.commit();
});
)");
    ASSERT_TRUE(tiledSession(dir, "short.map", {mapFormat, dir / "layers.js"}, dir / "short.map.layers"))
        << readText(dir / "tiled.log");
    // The points the export writes, with their properties, in its order.
    std::string layers = "layer world\nlayer fixed places\n", kit = readText(dir / "kit.tmx");
    auto property = [&](size_t at, const std::string& name) {
        std::string key = "<property name=\"" + name + "\" value=\"";
        size_t from = kit.find(key, at) + key.size();
        return kit.substr(from, kit.find('"', from) - from);
    };
    size_t at = kit.find("name=\"fixed places\"");
    ASSERT_NE(at, std::string::npos);
    for (const FixedPlace& p : fixedPlaces) {
        at = kit.find("name=\"" + std::string(p.name) + "\"", at);
        ASSERT_NE(at, std::string::npos) << p.name;
        layers += std::string(p.name) + " " + std::to_string(p.x * TILED_TILE_PIXELS + TILED_TILE_PIXELS / 2) + " " +
                  std::to_string((MAP_SIDE - 1 - p.y) * TILED_TILE_PIXELS + TILED_TILE_PIXELS / 2) + " | " +
                  property(at, "fixed") + " | " + property(at, "game cell") + " | " + property(at, "must hold") + "\n";
    }
    EXPECT_EQ(readText(dir / "short.map.layers"), layers);
    EXPECT_EQ(readText(dir / "short.map"), bytes);
}
