// Vale-6 map (*.map) for Tiled: opens the game's world file directly and
// saves back to it. The file is 1,000,000 bytes, one cell code a byte, the
// bottom row first; Tiled's row 0 is the top one, so game cell (x, y) is
// Tiled cell (x, 999 - y). The tiles come from the kit's tileset beside the
// map ("vale6-map export" or "vale6-map new" writes it), whose tile ids are
// the codes.
(function () {
    "use strict";

    var SIDE = 1000;
    var CELLS = SIDE * SIDE;
    var KIT_TILESET = "vale6.tsx";

    function folderOf(fileName) {
        var slash = fileName.lastIndexOf("/");
        return slash < 0 ? "." : fileName.substring(0, slash);
    }

    function cellName(x, ty) {
        return "cell (" + x + ", " + (SIDE - 1 - ty) + "), Tiled (" + x + ", " + ty + ")";
    }

    function kitTileset(mapFile) {
        var path = folderOf(mapFile) + "/" + KIT_TILESET;
        if (!File.exists(path))
            throw new Error(mapFile + ": no " + KIT_TILESET + " beside it; write the kit into its folder with " +
                            "\"vale6-map export " + mapFile + " SOME.tmx\" first");
        return tiled.tilesetFormat("tsx").read(path);
    }

    // The game reads a short file with the rest of the cells unknown (code 0)
    // and ignores bytes past the last cell; so does this.
    function read(fileName) {
        var file = new BinaryFile(fileName, BinaryFile.ReadOnly);
        var bytes = new Uint8Array(file.readAll());
        file.close();
        var tileset = kitTileset(fileName);
        var tiles = [];
        for (var code = 0; code < 256; ++code) {
            try {
                tiles[code] = tileset.tile(code);
            } catch (e) {
                tiles[code] = null;   // the kit holds only the codes its maps hold
            }
        }

        var map = new TileMap();
        map.setSize(SIDE, SIDE);
        map.setTileSize(32, 32);
        map.orientation = TileMap.Orthogonal;
        map.addTileset(tileset);
        var layer = new TileLayer("world");
        layer.width = SIDE;
        layer.height = SIDE;
        var edit = layer.edit();
        for (var ty = 0; ty < SIDE; ++ty) {
            var row = (SIDE - 1 - ty) * SIDE;
            for (var x = 0; x < SIDE; ++x) {
                var c = row + x < bytes.length ? bytes[row + x] : 0;
                if (!tiles[c])
                    throw new Error(fileName + ": " + cellName(x, ty) + " holds code " + c + ", which " +
                                    KIT_TILESET + " has no tile for; export this map again to add it");
                edit.setTile(x, ty, tiles[c]);
            }
        }
        edit.apply();
        map.addLayer(layer);
        return map;
    }

    // The layer the cells are saved from: the one named "world", else the
    // only tile layer.
    function worldLayer(map) {
        var found = null, count = 0;
        for (var i = 0; i < map.layerCount; ++i) {
            var layer = map.layerAt(i);
            if (!layer.isTileLayer)
                continue;
            if (layer.name === "world")
                return layer;
            found = layer;
            ++count;
        }
        if (count !== 1)
            throw new Error(count ? "the map has " + count + " tile layers and none is named \"world\""
                                  : "the map has no tile layer");
        return found;
    }

    // Which flips a cell's tile has, and how to undo them: the stamp brush
    // flips with X and Y and rotates with Z and Shift+Z.
    function flipOf(cell) {
        var flips = [];
        if (cell.flippedHorizontally) flips.push("flipped horizontally");
        if (cell.flippedVertically) flips.push("flipped vertically");
        if (cell.flippedAntiDiagonally) flips.push("rotated");
        return flips.join(" and ") + "; paint it again with the stamp unflipped (X, Y and Z flip and turn the stamp)";
    }

    // What the import writes: a code a cell, an empty cell code 0; a tile
    // without a code, a flipped tile or a map of another size is refused.
    function cellsOf(map) {
        if (map.width !== SIDE || map.height !== SIDE || map.infinite)
            throw new Error("the map is " + map.width + " x " + map.height + " cells" +
                            (map.infinite ? " and infinite" : "") + ", not 1000 x 1000");
        var layer = worldLayer(map);
        var bytes = new Uint8Array(CELLS);
        // Each tile's code is looked up once. With one tileset, as the kit
        // gives, a cell's tile id is enough to know its tile.
        var single = map.tilesets.length === 1 ? map.tilesets[0] : null;
        var codeById = [];
        var codeOf = new Map();
        function codeOfTile(tile, x, ty) {
            var p = tile.property("code");
            var code = typeof p === "number" ? p : parseInt(p, 10);
            if (!(code >= 0 && code <= 255 && code === Math.floor(code)))
                throw new Error(cellName(x, ty) + ": tile " + tile.id + " of tileset \"" + tile.tileset.name +
                                "\" has no code from 0 to 255");
            return code;
        }
        for (var ty = 0; ty < SIDE; ++ty) {
            var row = (SIDE - 1 - ty) * SIDE;
            for (var x = 0; x < SIDE; ++x) {
                var cell = layer.cellAt(x, ty);
                if (cell.tileId < 0)
                    continue;
                if (cell.flippedHorizontally || cell.flippedVertically || cell.flippedAntiDiagonally)
                    throw new Error(cellName(x, ty) + ": the tile is " + flipOf(cell));
                var code;
                if (single) {
                    code = codeById[cell.tileId];
                    if (code === undefined)
                        code = codeById[cell.tileId] = codeOfTile(layer.tileAt(x, ty), x, ty);
                } else {
                    var tile = layer.tileAt(x, ty);
                    code = codeOf.get(tile);
                    if (code === undefined) {
                        code = codeOfTile(tile, x, ty);
                        codeOf.set(tile, code);
                    }
                }
                bytes[row + x] = code;
            }
        }
        return bytes;
    }

    // A refusal is thrown and shown by Tiled; the old file stays, since the
    // new one is only committed whole.
    function write(map, fileName) {
        var bytes;
        try {
            bytes = cellsOf(map);
        } catch (e) {
            tiled.error(fileName + ": not saved: " + e.message);
            return fileName + ": not saved: " + e.message;
        }
        var file = new BinaryFile(fileName, BinaryFile.WriteOnly);
        file.write(bytes.buffer);
        file.commit();
        return "";
    }

    tiled.registerMapFormat("vale6", {
        name: "Vale-6 map",
        extension: "map",
        read: read,
        write: write,
    });
})();
