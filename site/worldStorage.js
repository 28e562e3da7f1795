// The player's world in the browser's own storage (IndexedDB, through
// emscripten's IDBFS at /world). Both pages share it: the editor's 'S' saves
// mymap.map there, and the next load of either page plays it.
//
// The game runs in /vale6, beside the packed images; its mymap.map is a link
// to /world/mymap.map, so that the game's own save, which follows links and
// replaces the file through a temporary one, writes the world. A browser
// that holds no world yet starts from the shipped one.
var WORLD_FILE = '/world/mymap.map';
var SHIPPED_FILE = '/shipped/mymap.map';

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/world');
  FS.mount(IDBFS, {}, '/world');
  addRunDependency('world');
  FS.syncfs(true, function (error) {
    // A browser that refuses storage (a private window, say) still plays,
    // from the shipped world.
    if (error) Module.print('The browser\'s storage could not be read: ' + describeError(error));
    removeRunDependency('world');
  });
});

function describeError(error) {
  if (!error) return 'unknown error';
  return error.message || error.name || (error.errno !== undefined ? 'error ' + error.errno : String(error));
}

function worldExists() {
  try {
    FS.stat(WORLD_FILE);
    return true;
  } catch (e) {
    return false;
  }
}

// The world in memory, from the shipped one when there is none.
function ensureWorld() {
  if (!worldExists()) FS.writeFile(WORLD_FILE, FS.readFile(SHIPPED_FILE));
}

Module.onRuntimeInitialized = function () {
  ensureWorld();
  FS.symlink(WORLD_FILE, '/vale6/mymap.map');
  FS.chdir('/vale6');
};

// After the game saved: the file goes to the browser's storage. Should the
// storage refuse it (full, or forbidden), the game says that the map was not
// saved, and memory goes back to the world the storage still holds. Saves
// that come while one is still being copied are copied together after it.
var keeping = false, keepAgain = null;
Module.keepWorld = function (path) {
  if (keeping) {
    keepAgain = path;
    return;
  }
  keeping = true;
  FS.syncfs(false, function (error) {
    function done() {
      keeping = false;
      if (Module.onWorldKept) Module.onWorldKept(error);
      if (keepAgain !== null) {
        var next = keepAgain;
        keepAgain = null;
        Module.keepWorld(next);
      }
    }
    if (!error) return done();
    Module.ccall('webReportNotKept', null, ['string', 'string'], [path, describeError(error)]);
    FS.syncfs(true, function () {
      ensureWorld();
      done();
    });
  });
};

// The bytes of the world as the storage holds them, for "Download map".
Module.worldBytes = function () {
  return FS.readFile(WORLD_FILE);
};

// "Shipped world": the stored world is forgotten; the page then reloads.
Module.forgetWorld = function (done) {
  if (worldExists()) FS.unlink(WORLD_FILE);
  FS.syncfs(false, function (error) {
    done(error);
  });
};

// "Open map…": the file's bytes become the map, by the game's own rule for
// files shorter or longer than a map.
Module.openMap = function (bytes) {
  var path = '/vale6/opened.map';
  FS.writeFile(path, bytes);
  Module.ccall('webOpenMap', null, ['string'], [path]);
  FS.unlink(path);
};
