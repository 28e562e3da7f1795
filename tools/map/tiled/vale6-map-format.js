// Vale-6 map (*.map) for Tiled: opens the game's world file directly and
// saves back to it. The file is 1,000,000 bytes, one cell code a byte, the
// bottom row first; Tiled's row 0 is the top one, so game cell (x, y) is
// Tiled cell (x, 999 - y). The tiles come from the kit's tileset beside the
// map ("vale6-map export" or "vale6-map new" writes it), whose tile ids are
// the codes.
//
// A save writes only what "vale6-map import" would write from the same map,
// by the same rules (tools/map/tiledImport.cpp and tiledImportCommand.cpp):
// one tile layer with cells, codes that are whole numbers of the catalogue,
// and a world the game can be played in. Anything else is refused with the
// reason, shown by Tiled and printed on standard error (which is all that
// "tiled --export-map" shows), and the old file stays as it was.
(function () {
    "use strict";

    var SIDE = 1000;
    var CELLS = SIDE * SIDE;
    var TILE_PIXELS = 32;
    var KIT_TILESET = "vale6.tsx";
    var KIT_NAME = "vale6";   // the name inside it

    // The game's classes of codes, by value (src/world/world.h).
    var CATALOGUE_SIZE = 22;   // codes 0..21 have a name and an image
    var FIRST_WALKABLE = 11;   // forest and above may be entered
    var TOWN = 14, CASTLE = 15;
    var FIRST_LAND = 10, WATER = 1, FIRST_SHORE = 2, LAST_SHORE = 9;
    // The shore piece for the land beside a cell, by left * 8 + right * 4 +
    // below * 2 + above, as src/world/shoreRule.cpp has it; 0 for none.
    var SHORE_PIECES = [0, 4, 5, 5, 2, 6, 8, 8, 3, 7, 9, 9, 3, 7, 9, 9];
    // Each catalogued code's image and short name, as src/world/tileCatalogue.cpp
    // has them: a tile without a code property is the code of its image, as
    // the import reads it, and messages name codes as the import does.
    var CATALOGUE = [
        ["tileunkn.png", "unknown"], ["water1.png", "water"], ["shore-r.png", "shore-r"],
        ["shore-l.png", "shore-l"], ["shore-t.png", "shore-t"], ["shore-b.png", "shore-b"],
        ["shore-tr.png", "shore-tr"], ["shore-tl.png", "shore-tl"], ["shore-br.png", "shore-br"],
        ["shore-bl.png", "shore-bl"], ["mtns1.png", "mountains"], ["forest1.png", "forest"],
        ["plain1.png", "plain1"], ["plain2.png", "plain2"], ["town1.png", "town"], ["castle.png", "castle"],
        ["treasure.png", "treasure"], ["dragonblue.png", "dragon-blue"], ["dragongreen.png", "dragon-green"],
        ["slimeg.png", "slime-green"], ["slimer.png", "slime-red"], ["slimeb.png", "slime-blue"],
    ];

    // The cells the game fixes by their coordinates, as
    // src/world/fixedPlaces.cpp holds them (the tests compare the two), and
    // what each must hold for the world to be played.
    var PLAIN = 0, TOWN_PLACE = 1, CASTLE_PLACE = 2, WALKABLE = 3;
    var PLACES = [
        {name: "start", x: 510, y: 499, kind: PLAIN},
        {name: "Brighton", x: 509, y: 499, kind: TOWN_PLACE},
        {name: "Duckworth", x: 525, y: 442, kind: TOWN_PLACE},
        {name: "Aleron", x: 486, y: 461, kind: TOWN_PLACE},
        {name: "Smallville", x: 565, y: 471, kind: TOWN_PLACE},
        {name: "Camelot", x: 427, y: 523, kind: CASTLE_PLACE},
        {name: "blue dragon", x: 601, y: 572, kind: WALKABLE},
        {name: "green dragon", x: 413, y: 530, kind: WALKABLE},
    ];
    var MUST_HOLD = ["plain (code 12 or 13)", "town (code 14)", "castle (code 15)",
                     "walkable land (code 11 or above)"];
    var PLACES_LAYER = "fixed places";

    function folderOf(fileName) {
        var slash = fileName.lastIndexOf("/");
        return slash < 0 ? "." : slash === 0 ? "/" : fileName.substring(0, slash);
    }

    // The file name beside fileName, as the author wrote the path.
    function beside(fileName, name) {
        return fileName.indexOf("/") < 0 ? name : folderOf(fileName) + "/" + name;
    }

    function baseName(fileName) {
        return fileName.substring(fileName.lastIndexOf("/") + 1);
    }

    function cellName(x, ty) {
        return "cell (" + x + ", " + (SIDE - 1 - ty) + "), Tiled (" + x + ", " + ty + ")";
    }

    function gameCellName(x, y) {
        return cellName(x, SIDE - 1 - y);
    }

    //--------------------------------------------------------------------------
    // Files, looked at before they are opened: Tiled waits for ever on a FIFO
    // and reads a folder as an empty file.
    //--------------------------------------------------------------------------

    // What stands at path: "file" (a regular file, or a link to one), "none",
    // "folder" or "other" (a FIFO, a device, a socket, a link to nowhere).
    function kindOf(path) {
        var folder = folderOf(path), name = baseName(path);
        if (File.directoryEntries(folder, File.Files | File.Hidden | File.NoDotAndDotDot).indexOf(name) >= 0)
            return "file";
        if (File.directoryEntries(folder, File.Dirs | File.Hidden | File.NoDotAndDotDot).indexOf(name) >= 0)
            return "folder";
        if (File.directoryEntries(folder, File.System | File.Hidden | File.NoDotAndDotDot).indexOf(name) >= 0)
            return "other";
        return "none";
    }

    // The reason why path cannot be read as a file, or "".
    function unreadable(path) {
        var kind = kindOf(path);
        if (kind === "folder")
            return "a folder, not a file";
        if (kind === "other")
            return "not a regular file (a FIFO, a device or a link to nowhere)";
        if (kind === "none")
            return "no such file";
        return "";
    }

    function readBytes(path, most) {
        var file = new BinaryFile(path, BinaryFile.ReadOnly);
        var bytes = new Uint8Array(file.read(most));
        file.close();
        return bytes;
    }

    function readText(path) {
        var file = new TextFile(path, TextFile.ReadOnly);
        var text = file.readAll();
        file.close();
        return text;
    }

    //--------------------------------------------------------------------------
    // Opening a map file
    //--------------------------------------------------------------------------

    // The export writes the kit beside the .tmx it makes, so the advice names
    // one in the map's own folder.
    function kitAdvice(mapFile) {
        return "write the kit into the map's folder with \"vale6-map export " + mapFile + " " +
               beside(mapFile, "world.tmx") + "\"";
    }

    // The kit's tileset beside the map; a refusal names it and says why.
    function kitTileset(mapFile) {
        var path = beside(mapFile, KIT_TILESET);
        var kind = kindOf(path);
        if (kind === "none")
            throw new Error(mapFile + ": no " + KIT_TILESET + " beside it; " + kitAdvice(mapFile) + " first");
        var why = unreadable(path);
        if (!why && new BinaryFile(path, BinaryFile.ReadOnly).size === 0)
            why = "the file is empty";
        var tileset = null;
        if (!why) {
            try {
                tileset = tiled.tilesetFormat("tsx").read(path);
            } catch (e) {
                why = "not a tileset Tiled can read (" + e.message + ")";
            }
        }
        if (!why && tileset.tileCount === 0)
            why = "the tileset has no tiles";
        if (why)
            throw new Error(path + ": " + why + "; mend or remove it, then " + kitAdvice(mapFile));
        return tileset;
    }

    // The layer that shows the fixed places: a point for each, with the
    // properties the export gives it. The game finds its places by their
    // cells, so a moved point moves nothing (a save says so). Tiled 1.8 does
    // not keep a layer's lock on a map a format reads.
    function placesLayer() {
        var layer = new ObjectGroup(PLACES_LAYER);
        for (var k = 0; k < PLACES.length; ++k) {
            var p = PLACES[k];
            var point = new MapObject(p.name);
            point.shape = MapObject.Point;
            point.x = p.x * TILE_PIXELS + TILE_PIXELS / 2;
            point.y = (SIDE - 1 - p.y) * TILE_PIXELS + TILE_PIXELS / 2;
            point.setProperty("fixed", "the game keeps this place at its cell; moving or renaming the point " +
                                       "changes nothing");
            point.setProperty("game cell", "(" + p.x + ", " + p.y + ")");
            point.setProperty("must hold", MUST_HOLD[p.kind]);
            layer.addObject(point);
        }
        return layer;
    }

    // As the game loads its map: a short file fills the cells it covers and
    // leaves the rest unknown (code 0); bytes past the last cell are ignored.
    function read(fileName) {
        var why = unreadable(fileName);
        if (why)
            throw new Error(fileName + ": " + why);
        var bytes = readBytes(fileName, CELLS);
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
        map.setTileSize(TILE_PIXELS, TILE_PIXELS);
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
        map.addLayer(placesLayer());
        return map;
    }

    //--------------------------------------------------------------------------
    // The cells a save writes, read as the import reads them
    //--------------------------------------------------------------------------

    // Every tile layer, groups included, in the order Tiled draws them.
    function tileLayers(container, into) {
        for (var i = 0; i < container.layerCount; ++i) {
            var layer = container.layerAt(i);
            if (layer.isTileLayer)
                into.push(layer);
            else if (layer.isGroupLayer)
                tileLayers(layer, into);
        }
        return into;
    }

    function holdsCells(layer) {
        return layer.region().rects.length > 0;
    }

    // An infinite map is read by its cells from (0, 0) to (999, 999), as the
    // import reads its chunks; a tile anywhere else is refused.
    function checkInfinite(map) {
        var layers = tileLayers(map, []);
        for (var i = 0; i < layers.length; ++i) {
            var rects = layers[i].region().rects;
            for (var k = 0; k < rects.length; ++k) {
                var r = rects[k];
                if (r.x >= 0 && r.y >= 0 && r.x + r.width <= SIDE && r.y + r.height <= SIDE)
                    continue;
                // A cell of the rectangle (all tiles) that lies off the map.
                var x = r.x < 0 ? r.x : r.x + r.width > SIDE ? Math.max(r.x, SIDE) : r.x;
                var ty = r.y < 0 ? r.y : r.y + r.height > SIDE ? Math.max(r.y, SIDE) : r.y;
                throw new Error(cellName(x, ty) + ": a tile outside the 1000 x 1000 map");
            }
        }
    }

    // The one tile layer that holds cells; null when none does (the world is
    // then all unknown, as the import reads it). Two of them are refused by
    // name: which one is the world is the author's to say.
    function worldLayer(map) {
        var layers = tileLayers(map, []);
        if (!layers.length)
            throw new Error("the map has no tile layer");
        var found = null;
        for (var i = 0; i < layers.length; ++i) {
            if (!holdsCells(layers[i]))
                continue;
            if (found)
                throw new Error("tile layers \"" + found.name + "\" and \"" + layers[i].name + "\" both hold " +
                                "cells; merge them (Layer > Merge Layer Down) or remove the one that is not the " +
                                "world");
            found = layers[i];
        }
        return found;
    }

    // A code as the import reads its text: a whole number from 0 to 255,
    // nothing else (no spaces, letters, fractions or hex).
    function codeOfText(text) {
        if (!/^-?[0-9]+$/.test(text))
            return -1;
        var code = Number(text);
        return code >= 0 && code <= 255 ? code : -1;
    }

    function xmlText(text) {
        return text.replace(/&#x([0-9a-fA-F]+);/g, function (m, h) { return String.fromCharCode(parseInt(h, 16)); })
                   .replace(/&#([0-9]+);/g, function (m, d) { return String.fromCharCode(parseInt(d, 10)); })
                   .replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, "\"").replace(/&apos;/g, "'")
                   .replace(/&amp;/g, "&");
    }

    // The code properties of a tileset's tiles as the file spells them, by
    // tile id: Tiled turns " 12" of an int property into 12, but the import
    // reads the text.
    function codeTextsOf(tilesetText) {
        var texts = {};
        var tile = /<tile\s[^>]*\bid="([0-9]+)"[^>]*>([\s\S]*?)<\/tile>/g, found;
        while ((found = tile.exec(tilesetText))) {
            var property = /<property\s[^>]*\bname="code"[^>]*?(?:\bvalue="([^"]*)"[^>]*)?(?:\/>|>([\s\S]*?)<\/property>)/
                               .exec(found[2]);
            if (property)
                texts[found[1]] = xmlText(property[1] !== undefined ? property[1] : property[2] || "");
        }
        return texts;
    }

    // The tilesets' texts in the files the map came from, in the map's order
    // of tilesets, where they can be known: the map's own file once Tiled
    // has it open (a TMX), else the kit's tileset beside the map or the
    // file saved to ("tiled --export-map" tells a format neither the map's
    // file nor its tilesets'). An entry is null where there is no text.
    function tilesetTexts(map, target) {
        var texts = [];
        var file = map.fileName || "";
        try {
            if (/\.tmx$/.test(file) && !unreadable(file)) {
                var text = readText(file);
                var element = /<tileset\b([^>]*?)(\/?)>/g, found;
                while ((found = element.exec(text))) {
                    var source = /\bsource="([^"]*)"/.exec(found[1]);
                    if (source) {
                        var path = xmlText(source[1]);
                        path = path.charAt(0) === "/" ? path : beside(file, path);
                        texts.push(unreadable(path) ? null : readText(path));
                    } else {
                        var end = found[2] ? element.lastIndex : text.indexOf("</tileset>", element.lastIndex);
                        texts.push(text.substring(found.index, end < 0 ? text.length : end));
                    }
                }
            }
        } catch (e) {
            texts = [];
        }
        if (texts.length !== map.tilesets.length)
            texts = [];
        for (var s = 0; s < map.tilesets.length; ++s) {
            if (texts[s] || map.tilesets[s].name !== KIT_NAME)
                continue;
            texts[s] = null;
            var kits = [beside(file || target, KIT_TILESET), beside(target, KIT_TILESET)];
            for (var k = 0; k < kits.length && !texts[s]; ++k)
                if (!unreadable(kits[k]))
                    texts[s] = readText(kits[k]);
        }
        return texts;
    }

    // The catalogue code whose image the file is, or -1.
    function codeOfImage(path) {
        var name = baseName(path);
        for (var code = 0; code < CATALOGUE_SIZE; ++code)
            if (name && CATALOGUE[code][0] === name)
                return code;
        return -1;
    }

    // Every tile's code, by tileset and tile id; the import refuses a tileset
    // with a code that is not a whole number from 0 to 255, used or not.
    function tileCodes(map, target) {
        var texts = tilesetTexts(map, target);
        var codes = [];
        for (var s = 0; s < map.tilesets.length; ++s) {
            var tileset = map.tilesets[s];
            var spelled = texts[s] ? codeTextsOf(texts[s]) : {};
            var byId = {};
            var tiles = tileset.tiles;
            for (var i = 0; i < tiles.length; ++i) {
                var tile = tiles[i];
                var value = tile.property("code");
                if (value === undefined) {
                    byId[tile.id] = codeOfImage(tile.imageFileName || "");
                    continue;
                }
                var code;
                if (typeof value === "number") {
                    code = value === Math.floor(value) && value >= 0 && value <= 255 ? value : -1;
                    // Read as the file spells it, unless the author changed it since.
                    var text = spelled[tile.id];
                    if (text !== undefined && code >= 0 && parseInt(text.trim(), 10) === value)
                        code = codeOfText(text);
                } else {
                    code = codeOfText(String(value));
                }
                if (code < 0)
                    throw new Error("tile " + tile.id + " of tileset \"" + tileset.name + "\" has a code that is " +
                                    "not a number from 0 to 255");
                byId[tile.id] = code;
            }
            codes.push(byId);
        }
        return codes;
    }

    // What a turned tile went through, and how it is mended, by horizontal
    // * 4 + vertical * 2 + diagonal flip, in the import's words. Tiled 1.8
    // cannot turn a painted cell back; its stamp brush flips with X and Y
    // and turns with Z before it paints.
    var TURNS = [
        ["", ""],
        ["flipped across its diagonal", "unflipped"],
        ["flipped vertically", "unflipped"],
        ["turned a quarter anticlockwise", "unturned"],
        ["flipped horizontally", "unflipped"],
        ["turned a quarter clockwise", "unturned"],
        ["turned upside down", "unturned"],
        ["flipped across its other diagonal", "unflipped"],
    ];

    function turnOf(cell) {
        var turn = TURNS[(cell.flippedHorizontally ? 4 : 0) | (cell.flippedVertically ? 2 : 0) |
                         (cell.flippedAntiDiagonally ? 1 : 0)];
        return "the tile is " + turn[0] + ", which would make it another tile; paint it again with the stamp " +
               turn[1] + " (X, Y and Z flip and turn the stamp)";
    }

    // What the import reads: a code a cell, an empty cell code 0; a tile
    // without a code, a flipped tile, a finite map of another size or a tile
    // of an infinite one off the map is refused.
    // Returns the cells, in the game's order.
    function cellsOf(map, target) {
        if (map.infinite)
            checkInfinite(map);
        else if (map.width !== SIDE || map.height !== SIDE)
            throw new Error("the map is " + map.width + " x " + map.height + " cells, not 1000 x 1000");
        var codes = tileCodes(map, target);
        var layer = worldLayer(map);
        var bytes = new Uint8Array(CELLS);
        if (!layer)
            return bytes;
        var single = map.tilesets.length === 1 ? codes[0] : null;
        function codeOfTile(tile, x, ty) {
            var byId = single;
            for (var k = 0; k < map.tilesets.length && !byId; ++k)
                if (tile.tileset === map.tilesets[k])
                    byId = codes[k];
            for (var n = 0; n < map.tilesets.length && !byId; ++n)
                if (tile.tileset.name === map.tilesets[n].name)
                    byId = codes[n];
            var code = byId ? byId[tile.id] : undefined;
            if (code === undefined || code < 0)
                throw new Error(cellName(x, ty) + ": tile " + tile.id + " of tileset \"" + tile.tileset.name +
                                "\" has no code property and no catalogue image");
            return code;
        }
        var codeById = [];
        var codeOf = new Map();
        for (var ty = 0; ty < SIDE; ++ty) {
            var row = (SIDE - 1 - ty) * SIDE;
            for (var x = 0; x < SIDE; ++x) {
                var cell = layer.cellAt(x, ty);
                if (cell.tileId < 0)
                    continue;
                if (cell.flippedHorizontally || cell.flippedVertically || cell.flippedAntiDiagonally)
                    throw new Error(cellName(x, ty) + ": " + turnOf(cell));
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

    //--------------------------------------------------------------------------
    // The world checks of the import
    //--------------------------------------------------------------------------

    // The first cell outside the catalogue, in Tiled's order, and how many.
    function outsideCatalogue(bytes) {
        var first = -1, count = 0;
        for (var ty = 0; ty < SIDE; ++ty) {
            var row = (SIDE - 1 - ty) * SIDE;
            for (var x = 0; x < SIDE; ++x)
                if (bytes[row + x] >= CATALOGUE_SIZE) {
                    if (first < 0)
                        first = row + x;
                    ++count;
                }
        }
        if (first < 0)
            return "";
        return gameCellName(first % SIDE, Math.floor(first / SIDE)) + " holds code " + bytes[first] +
               ", outside the catalogue of codes 0 to " + (CATALOGUE_SIZE - 1) +
               (count > 1 ? " (and " + (count - 1) + " more cell" + (count > 2 ? "s" : "") + ")" : "") +
               "; keep such a map as a Tiled map and write it with \"vale6-map import --any-code\"";
    }

    function isWalkable(code) {
        return code >= FIRST_WALKABLE;
    }

    // Which cells can be walked to from (x, y): four neighbours, walkable
    // cells only, as the game's turn moves.
    function reachable(bytes, x, y) {
        var seen = new Uint8Array(CELLS);
        var queue = new Int32Array(CELLS);
        var head = 0, tail = 0;
        seen[y * SIDE + x] = 1;
        queue[tail++] = y * SIDE + x;
        while (head < tail) {
            var at = queue[head++], cx = at % SIDE;
            var next = [cx > 0 ? at - 1 : -1, cx < SIDE - 1 ? at + 1 : -1, at - SIDE, at + SIDE];
            for (var k = 0; k < 4; ++k) {
                var n = next[k];
                if (n >= 0 && n < CELLS && !seen[n] && isWalkable(bytes[n])) {
                    seen[n] = 1;
                    queue[tail++] = n;
                }
            }
        }
        return seen;
    }

    // The cells that cut the walkable land around (x, y) off from the
    // start's land (seen), and how few of them would have to be walkable land
    // to join the two: where one cell is enough, every such cell (a ring of
    // shore pieces around an island, say); else the cells of the shortest
    // way across what cannot be walked on. As the import says it.
    function cutOffBy(bytes, seen, x, y) {
        function neighbours(at) {
            var cx = at % SIDE, out = [];
            if (cx > 0) out.push(at - 1);
            if (cx < SIDE - 1) out.push(at + 1);
            if (at >= SIDE) out.push(at - SIDE);
            if (at < CELLS - SIDE) out.push(at + SIDE);
            return out;
        }
        function besideStart(at) {
            var next = neighbours(at);
            for (var k = 0; k < next.length; ++k)
                if (seen[next[k]])
                    return true;
            return false;
        }
        var from = new Int32Array(CELLS).fill(-2);   // -2 unseen, -1 the place's land or the ring's first step
        var land = [y * SIDE + x], ring = [], between = [];
        from[land[0]] = -1;
        while (land.length) {
            var next = neighbours(land.pop());
            for (var k = 0; k < next.length; ++k) {
                var i = next[k];
                if (from[i] !== -2)
                    continue;
                from[i] = -1;
                (isWalkable(bytes[i]) ? land : ring).push(i);
            }
        }
        for (var r = 0; r < ring.length; ++r)
            if (besideStart(ring[r]))
                between.push(ring[r]);
        var reached = -1;
        for (var head = 0; !between.length && reached < 0 && head < ring.length; ++head) {
            var around = neighbours(ring[head]);
            for (var j = 0; j < around.length && reached < 0; ++j) {
                var n = around[j];
                if (from[n] !== -2 || isWalkable(bytes[n]))
                    continue;
                from[n] = ring[head];
                ring.push(n);
                if (besideStart(n))
                    reached = n;
            }
        }
        var way = [];   // from the place's side to the start's
        for (var at = reached; at >= 0; at = from[at])
            way.unshift(at);
        function name(i) {
            return gameCellName(i % SIDE, Math.floor(i / SIDE)) + " " + codeName(bytes[i]);
        }
        if (!between.length && !way.length)
            return "";
        var text;
        if (!between.length) {
            text = "; walkable land on " + way.length + " cells would join it, ";
            if (way.length <= 3)
                return text + way.map(name).join(", ");
            return text + "from " + name(way[0]) + " to " + name(way[way.length - 1]);
        }
        between.sort(function (a, b) {   // Tiled's order
            var ra = Math.floor(a / SIDE), rb = Math.floor(b / SIDE);
            return ra !== rb ? rb - ra : a - b;
        });
        text = "; walkable land on any of " + between.length + (between.length === 1 ? " cell" : " cells") +
               " would join it: " + between.slice(0, 3).map(name).join(", ");
        if (between.length > 3)
            text += " and " + (between.length - 3) + " more";
        return text;
    }

    function codeName(code) {
        return code < CATALOGUE_SIZE ? CATALOGUE[code][1] + " (code " + code + ")" : "code " + code;
    }

    function placeName(place) {
        return (place.name.charAt(0) >= "a" && place.name.charAt(0) <= "z" ? "the " : "") + place.name;
    }

    // Every reason why the cells are not a world the game can be played in,
    // in the import's words.
    function worldFaults(bytes) {
        var faults = [];
        var served = [];
        for (var k = 0; k < PLACES.length; ++k) {
            var p = PLACES[k];
            var code = bytes[p.y * SIDE + p.x];
            var town = p.kind === TOWN_PLACE || p.kind === CASTLE_PLACE;
            served[k] = town ? code === TOWN || code === CASTLE : isWalkable(code);
            if (!served[k])
                faults.push(placeName(p) + " at " + gameCellName(p.x, p.y) + " is " + codeName(code) + ", " +
                            (town ? "not a town or a castle" : "which cannot be walked on"));
        }
        if (!served[0])
            return faults;   // nothing is reachable from a start that cannot be stood on
        var seen = reachable(bytes, PLACES[0].x, PLACES[0].y);
        for (var k2 = 1; k2 < PLACES.length; ++k2) {
            var q = PLACES[k2];
            if (served[k2] && !seen[q.y * SIDE + q.x])
                faults.push(placeName(q) + " at " + gameCellName(q.x, q.y) +
                            " cannot be reached on foot from the start" + cutOffBy(bytes, seen, q.x, q.y));
        }
        return faults;
    }

    // How many cells the game's refit of the coasts would change (every shore
    // piece water again, then the pieces the land calls for), and the first
    // of them in Tiled's order: AutoMap with the kit's rules draws that refit.
    function coastChanges(bytes) {
        function land(x, y) {
            return x >= 0 && x < SIDE && y >= 0 && y < SIDE && bytes[y * SIDE + x] >= FIRST_LAND;
        }
        var first = -1, count = 0;
        for (var y = SIDE - 1; y >= 0; --y)
            for (var x = 0; x < SIDE; ++x) {
                var code = bytes[y * SIDE + x];
                if (code >= FIRST_LAND)
                    continue;
                var piece = SHORE_PIECES[(land(x - 1, y) ? 8 : 0) + (land(x + 1, y) ? 4 : 0) +
                                         (land(x, y - 1) ? 2 : 0) + (land(x, y + 1) ? 1 : 0)];
                var refit = piece || (code >= FIRST_SHORE && code <= LAST_SHORE ? WATER : code);
                if (refit !== code) {
                    if (first < 0)
                        first = y * SIDE + x;
                    ++count;
                }
            }
        if (!count)
            return "";
        return "AutoMap (Map > AutoMap) would change " + count + (count === 1 ? " cell" : " cells") +
               " of the coasts, the first " + gameCellName(first % SIDE, Math.floor(first / SIDE));
    }

    // A point of the fixed places that an author moved: the game's place
    // stays where it is, which the author is told.
    function movedPlaces(map) {
        var lines = [];
        for (var i = 0; i < map.layerCount; ++i) {
            var layer = map.layerAt(i);
            if (!layer.isObjectLayer || layer.name !== PLACES_LAYER)
                continue;
            for (var k = 0; k < layer.objectCount; ++k) {
                var object = layer.objectAt(k);
                for (var j = 0; j < PLACES.length; ++j) {
                    var p = PLACES[j];
                    if (object.name !== p.name)
                        continue;
                    var x = Math.floor(object.x / TILE_PIXELS), ty = Math.floor(object.y / TILE_PIXELS);
                    if (x !== p.x || ty !== SIDE - 1 - p.y)
                        lines.push("the point of " + placeName(p) + " stands at " + cellName(x, ty) +
                                   ", but the game's places cannot move: " + placeName(p) + " stays at " +
                                   gameCellName(p.x, p.y));
                }
            }
        }
        return lines;
    }

    //--------------------------------------------------------------------------
    // Saving
    //--------------------------------------------------------------------------

    // Shown in Tiled and printed where "tiled --export-map" shows it.
    function refuse(fileName, why) {
        var line = fileName + ": not saved: " + why;
        console.error(line);
        tiled.error(line);
        return line;
    }

    function warn(fileName, why) {
        var line = fileName + ": warning: " + why;
        console.warn(line);
        tiled.warn(line);
    }

    function write(map, fileName) {
        var bytes;
        try {
            bytes = cellsOf(map, fileName);
            var outside = outsideCatalogue(bytes);
            if (outside)
                return refuse(fileName, outside);
            var faults = worldFaults(bytes);
            if (faults.length) {
                return refuse(fileName, faults.join("; also ") +
                              " (keep the world as a Tiled map, File > Save As, until it can be played)");
            }
        } catch (e) {
            return refuse(fileName, e.message);
        }
        var kind = kindOf(fileName);
        if (kind === "folder" || kind === "other")
            return refuse(fileName, unreadable(fileName) + ", which is never replaced by a map");

        // Tiled writes to a temporary file and renames it over the old one
        // only on commit; but a short write (a full disk) is not counted as
        // an error there, so the size is checked before the commit, and the
        // file after it.
        var file;
        try {
            file = new BinaryFile(fileName, BinaryFile.WriteOnly);
        } catch (e) {
            return refuse(fileName, e.message);
        }
        try {
            file.write(bytes.buffer);
        } catch (e) {
            file.close();
            return refuse(fileName, e.message + "; the old file is kept");
        }
        var written = file.size;
        if (written !== CELLS) {
            file.close();   // without a commit: the temporary file goes, the old one stays
            return refuse(fileName, "only " + written + " of the world's " + CELLS + " bytes could be written " +
                                    "(the disk may be full); the old file is kept");
        }
        try {
            file.commit();
        } catch (e) {
            return refuse(fileName, e.message);
        }
        var saved = unreadable(fileName) ? -1 : new BinaryFile(fileName, BinaryFile.ReadOnly).size;
        if (saved !== CELLS)
            return refuse(fileName, "the world could not be written whole: the file holds " +
                                    (saved < 0 ? "nothing" : saved + " bytes") + " instead of " + CELLS);
        var moved = movedPlaces(map);
        var coasts = coastChanges(bytes);
        if (coasts)
            moved.unshift(coasts);
        for (var k = 0; k < moved.length; ++k)
            warn(fileName, moved[k]);
        return "";
    }

    tiled.registerMapFormat("vale6", {
        name: "Vale-6 map",
        extension: "map",
        read: read,
        write: write,
    });
})();
